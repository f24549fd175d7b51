#pragma once
// The transition types of the whole program and the rules that decide, for
// a transition from an outgoing clip A to an incoming clip B at progress x,
// what each of the two output views applies. The outgoing clip's view lies
// above the incoming one.
//
// Types: 0 none, 1 fade into white, 2 fade into black, 3 cross-fade, 4 iris,
// 5 wipe from the right, 6 wipe from the left, 7 horizontal blur, 8 vertical
// blur, 9 cross zoom, 10 spotlight, 11 clock wipe. One-clip types run on
// each view whose clip exists; two-clip types (4, 5, 6, 11) need both clips
// and run on the outgoing view only, its transparent parts showing the
// incoming view below. The cross-fade is a plain dissolve (1 - x) A + x B:
// the outgoing view is weakened by 1 - x over the incoming view drawn whole
// (a lone incoming clip fades by its own progress).
//
// A progress of 1 or more, or not a number, ends every transition: type 0,
// progress 1. The type is taken as unsigned 32-bit, so negative numbers are
// unknown types.

#include <QtCore/QtGlobal>

#include <optional>

class TransitionRules {
public:
    static constexpr int kTypeCount = 12;

    static bool isOneClipTransition(quint32 type);
    static bool isTwoClipTransition(quint32 type);

    static int preTransitionType(bool hasOutgoing, bool hasIncoming, int type, double progress);
    static int nextTransitionType(bool hasOutgoing, bool hasIncoming, int type, double progress);
    static double preAspect(bool hasOutgoing, bool hasIncoming, int type, double progress);
    static double nextAspect(bool hasOutgoing, bool hasIncoming, int type, double progress);

    // A view applies its transition while its type is not 0 and abs(progress) < 1.
    static bool isActive(quint64 type, double aspect);
    // Whether the view's transition draws exactly what the display shader
    // draws (the cross-fade's incoming view at progress 0, drawn whole), so
    // the view may draw it as the display.
    static bool drawsAsDisplay(quint64 type, double aspect);
    // The weight by which the view's transition scales everything the
    // display shader draws, when that is all it does: 1 for a display draw,
    // 1 - aspectValue for the cross-fade while that lies in [0, 1] (its
    // shader weakens the laid frame and leaves the rest transparent); none
    // for the other transitions.
    static std::optional<float> displayWeight(quint64 type, double aspect);
    // The shaders' "aspectValue": the progress, except (progress x 14)^2
    // for the blur types 7, 8 and 9 while active; "aspectCount" is it cut
    // towards zero.
    static float aspectValue(quint64 type, double aspect);
    static int aspectCount(float aspectValue);
};
