#pragma once
// Where a dragged keyframe lands, and where the row draws its marks and
// their connecting bar. x counts in points from the source's keyframe
// start (time 0 of its keys) at `scale` points per second; times are
// 32-bit floats, as the keyframe records keep them.

#include <QtCore/QRectF>
#include <QtCore/QVariant>

namespace timeline {

inline constexpr double kMarkSize = 14;
// The reach of the Shift snap to the playhead, in points.
inline constexpr double kKeyFrameSnapReach = 36;

// The "time" of a keyframe record as a 32-bit float.
float keyFrameTime(const QVariant &record);

// A time held to 0 ... duration.
float clampedKeyFrameTime(float time, double duration);

// One mark dragged alone, its centre at x: rounded to 0.1 s, then held to
// the source.
float singleMoveTime(double x, double scale, double duration);

// One of the selected marks moved together, its centre at x: held to the
// source, then rounded to 0.1 s.
float groupMoveTime(double x, double scale, double duration);

// The pointer's x, pulled onto the playhead (`currentTime` on the project's
// clock) when it comes within the snap reach of it; the source's keys count
// from `keyFrameStart`.
double playheadSnappedX(double x, double scale, double keyFrameStart, double currentTime);

// The bar joining a row's first and last keys, in the row's y-up
// coordinates: 8 points beyond either key, 17 points high from the bottom.
QRectF connectingBarRect(float firstTime, float lastTime, double scale);

} // namespace timeline
