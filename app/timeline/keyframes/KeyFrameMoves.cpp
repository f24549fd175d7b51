/*
 * Converts between positions in points and key times by dividing or multiplying by the scale, with
 * limits, rounding and snapping applied on the way.
 */
#include "app/timeline/keyframes/KeyFrameMoves.h"

#include "app/model/editor/GeneralModel.h"

#include <QtCore/QVariantMap>

#include <cmath>

namespace timeline {

namespace {

constexpr float kBarOverhang = 8;
constexpr double kBarHeight = 17;

} // namespace

float keyFrameTime(const QVariant &record)
{
    return float(record.toMap().value(QStringLiteral("time")).toDouble());
}

float clampedKeyFrameTime(float time, double duration)
{
    if (time < 0) return 0;
    if (time > float(duration)) return float(duration);
    return time;
}

// The order matters at the end of a source lasting 10.04 s: a drag to 10.2 s gives 10.04 here, but
// 10.0 in groupMoveTime, which rounds last.
float singleMoveTime(double x, double scale, double duration)
{
    return clampedKeyFrameTime(GeneralModel::precisionTime(float(x / scale)), duration);
}

float groupMoveTime(double x, double scale, double duration)
{
    return GeneralModel::precisionTime(clampedKeyFrameTime(float(x / scale), duration));
}

double playheadSnappedX(double x, double scale, double keyFrameStart, double currentTime)
{
    const float playhead = float(currentTime * scale);
    // Compared on the project's axis: at scale 100, start 2 s and playhead 5 s, x = 280 becomes
    // 480, within 36 of 500, so 300 is returned.
    const double pointer = x + scale * keyFrameStart;
    if (std::fabs(playhead - pointer) < kKeyFrameSnapReach) return playhead - scale * keyFrameStart;
    return x;
}

QRectF connectingBarRect(float firstTime, float lastTime, double scale)
{
    const float left = firstTime * float(scale) - kBarOverhang;
    const float right = lastTime * float(scale) + kBarOverhang;
    return QRectF(left, 0, right - left, kBarHeight);
}

} // namespace timeline
