#pragma once
// Which annotation layers the timeline lists and how their rows stack: the
// show-type mask, the temporary names of unnamed layers, and the bar
// heights of the vertical zoom.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QtCore/QtGlobal>

#include <memory>
#include <vector>

class OVSource;

namespace timeline {

inline constexpr qint64 kShowAll = 128;
inline constexpr qint64 kShowNone = 32;
inline constexpr double kBarBaseHeight = 24;
inline constexpr double kRowGap = 5;

// The kind bits of the listed layers.
inline constexpr qint64 kTextKind = 1;
inline constexpr qint64 kMusicKind = 2;
inline constexpr qint64 kPictureKind = 4;
inline constexpr qint64 kSketchKind = 8;
inline constexpr qint64 kVoiceKind = 16;

// The kind bit of a layer: 1 text, 2 music, 4 picture or sticker, 8 sketch,
// 16 voice recording; 0 for any other source (a video, another audio or
// picture type).
qint64 layerKindBit(const OVSource &source);
// 32 and 128 are whole values; the others are bits, so 3 lists text and
// music. Other kinds are never listed.
bool isListedWithShowType(const OVSource &source, qint64 mask);
// For each listed layer in order: "Text(%zi)", "Sketch(%zi)" or
// "Recording(%zi)" counting the listed layers of that kind only; empty for
// music and pictures.
QStringList temporaryTagNames(const std::vector<std::shared_ptr<OVSource>> &listed);

// A bar on display for the row index: its top edge, measured up from the
// bottom of the bar document, and its layer's index in the project's whole
// annotation list (which the show type may list only in part).
struct ListedBar {
    double top = 0;
    qsizetype listIndex = 0;
};
// Where a layer dropped or pasted at height `y` (measured up from the
// bottom of the bar document) enters the project's annotation list of
// `listCount` layers: just after the listed layer below the point, so a
// point on bar i or in the gap below it, top(i - 1) < y <= top(i), lands
// right after the layer of bar i - 1; on or below the lowest bar, or with
// no bar on display, 0; above the highest bar, `listCount` (an append).
qsizetype insertionRowIndex(std::vector<ListedBar> bars, double y, qsizetype listCount);

inline double barHeight(float objectScale)
{
    return double(objectScale) * kBarBaseHeight;
}
inline double rowPitch(float objectScale)
{
    return barHeight(objectScale) + kRowGap;
}

} // namespace timeline
