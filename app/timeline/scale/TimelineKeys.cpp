/*
 * Computes what the timeline's keyboard commands lead to: a new time scale, its slider position, a
 * playhead time or a keyframe time. The functions hold no state, so the caller passes in the
 * current values and applies the result. Scales arrive as 32-bit floats and are widened to double
 * before they are compared or calculated with. The keyframe search runs one lookup per list of the
 * source and keeps the nearest time found.
 */
#include "app/timeline/scale/TimelineKeys.h"

#include "app/model/sources/OVSourceParameter.h"

#include <algorithm>

namespace timeline {

namespace {

constexpr double kToggleBelow = 0.35;
constexpr float kFullTimeScale = 1.0f;
constexpr float kSmallTimeScale = 0.1f;
constexpr double kStep = 0.1;
constexpr double kShiftStep = 1.0;

} // namespace

float toggledTimeScale(float timeScale)
{
    // A scale of 0.35f widens to about 0.349999994, so it counts as below the limit and toggles to
    // 1.0.
    return double(timeScale) < kToggleBelow ? kFullTimeScale : kSmallTimeScale;
}

double timeScaleSliderPositionOf(float timeScale)
{
    // The slider runs against the scale: 1.0 gives 1, 0.5 gives 6 and 0.1 gives 10.
    return 10.0 - double(timeScale) * 10.0 + 1.0;
}

double steppedPlayheadTime(double now, double playDuration, bool forward, bool shift, bool alt)
{
    if (alt) return forward ? playDuration : 0.0;
    // The step is a 32-bit value, as the time it is added to is kept.
    const double step = double(float(shift ? kShiftStep : kStep));
    // Only the end being moved towards is clamped: forward from 9.95 s of a 10 s project gives 10,
    // back from 0.05 s gives 0.
    return forward ? std::min(playDuration, now + step) : std::max(0.0, now - step);
}

std::optional<double> keyFrameJumpTime(const OVSourceParameter &parameter, bool isAudio, double relative,
                                       bool forward)
{
    const QVariantList *const transform[] = {&parameter.anchorPointArray(), &parameter.positionArray(),
                                             &parameter.scaleArray(), &parameter.rotateArray(),
                                             &parameter.opacityAry()};
    std::optional<double> best;
    auto consider = [&](const QVariantList &list) {
        const std::optional<QVariantMap> key = forward
                                                   ? OVSourceParameter::nextParameterWithCurrentTime(relative, list)
                                                   : OVSourceParameter::previousParameterWithCurrentTime(relative, list);
        // An empty answer leaves the best time of the earlier lists as it is, so the result is
        // none only when no list has a key on that side.
        if (!key) return;
        const double time = double(key->value(QStringLiteral("time")).toFloat());
        // Strictly nearer only: on equal times the earlier list stays.
        if (!best || (forward ? time < *best : time > *best)) best = time;
    };
    if (isAudio) {
        consider(parameter.audioLevelArray());
    } else {
        for (const QVariantList *list : transform) consider(*list);
    }
    return best;
}

} // namespace timeline
