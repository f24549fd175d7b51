#pragma once
// What a layer bar does with the pointer, as plain functions on its frame
// in the bar document (points; the bar's x is start time x scale): the
// press zones, the hover zone of the trim cursor, one drag step of a move
// or a trim, and the times written at the release.

#include <QtCore/QRectF>

namespace timeline {

enum class BarGesture { None, Move, LeftTrim, RightTrim };

inline constexpr double kTrimPressZone = 20;
inline constexpr double kTrimHoverInside = 10;
inline constexpr double kTrimHoverOutside = 40;
inline constexpr double kMinBarWidth = 10;
// A release farther than this from the press ends a drag; nearer, a click.
inline constexpr double kClickTravel = 10;

// A press at x in a bar `width` wide: 20 points at either end trim that
// end (on a bar under 40 points wide the left end wins), else nothing.
BarGesture trimZone(double x, double width);
// Whether the trim cursor shows with the pointer at x (in the bar): from
// 40 points outside an end to 10 points inside it.
bool showsTrimCursor(double x, double width);

// The source a step works on, and what the step leaves.
struct BarSource {
    double duration = 0;
    bool isAudio = false;
    double trimLocation = 0;
    double originalDuration = 0;
};
struct BarStep {
    QRectF frame;
    double trimLocation = 0;
};

// The proposed frame of one step before snapping: a move or a left trim
// moves x (kept >= 0), a right trim widens (width kept >= 10).
QRectF steppedFrame(const QRectF &frame, double dx, BarGesture gesture);
// Completes a step after snapping. A left trim keeps the right edge, down
// to the 10-point minimum (beyond it the bar moves on). An audio layer
// keeps its media offset:
// a left trim moves its trim location by the same time, held to
// [0, originalDuration - duration], the edge stopping where the hold
// bites; a right trim ends where its sound ends (originalDuration - trim).
// `frame` is the bar's frame before the step.
BarStep finishedStep(const QRectF &frame, const QRectF &proposed, BarGesture gesture, const BarSource &source);

// The start and duration written at the release (seconds): only the edges
// that moved are rounded to 0.1 s (a move keeps its duration, a left trim
// its end, a right trim its start).
struct BarTimes {
    double start = 0;
    double duration = 0;
};
BarTimes releasedTimes(BarGesture gesture, double start, double duration);

} // namespace timeline
