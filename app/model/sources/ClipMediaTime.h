#pragma once
// Where in its medium a clip is at a playhead time, for the picture and
// for the sound.
//
// Picture: with e the time since the clip's start on the timeline (its
// transtionStartTime for a track clip), a reversed clip counts e from its
// end instead (duration - e), e below 0 counts as 0, and the media time is
// m = e x speed + trimLocation, with the speed narrowed to 32 bits. The
// frame shown is the one with the largest presentation time <= m.
//
// Sound plays on the clip's timeline scaled by 1 / speed, so it starts at
// elapsed + trimLocation / speed, which is media time m / speed.
//
// A speed that is not a positive finite number counts as 1, so nothing
// divides by it or freezes the clip. Pure functions; any thread for the
// plain forms, main thread for the forms that read a source.

#include <QtCore/QtGlobal>

#include <span>

class OVSource;

class ClipMediaTime {
public:
    ClipMediaTime() = delete;

    // The media time m (s) of a clip `elapsed` seconds after its start.
    static double mediaTime(double elapsed, double duration, double speed, double trimLocation, bool reversed);
    // The same for a source at playhead `time`: elapsed from
    // keyFrameStartTime(); speed and reversal of a video clip, else 1 and
    // not reversed.
    static double mediaTimeOf(const OVSource &source, double time);

    // The start of the sound on the speed-scaled timeline (s).
    static double soundStartTime(double elapsed, double trimLocation, double speed);
    // The same for a source at playhead `time` (elapsed from
    // keyFrameStartTime(); a video clip's speed, else 1).
    static double soundStartTimeOf(const OVSource &source, double time);

    // The speed of a source as the preview uses it: a video clip's speed
    // when it is a positive finite number, else 1.
    static double speedOf(const OVSource &source);
    // `speed` when it is a positive finite number, else 1.
    static double usableSpeed(double speed);

    // The index of the frame shown at media time m among frames with the
    // ascending presentation times `pts`: the last one <= m; the first when
    // m lies before all of them; -1 for no frames.
    static qsizetype shownFrameIndex(std::span<const double> pts, double m);
};
