/*
 * Finds the time nearest to T0 among layer edges, keyframes and one marker edge, all compared in
 * seconds. A single running best distance is shared by all candidates, so the order of the passes
 * settles ties. Without a candidate in reach, T0 comes back unchanged.
 */
#include "app/timeline/scale/PlayheadSnap.h"

#include "app/model/sources/OVSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/sources/SourceType.h"

#include <cmath>

namespace timeline {

namespace {

const QString kTimeKey = QStringLiteral("time");

} // namespace

std::vector<QVariantList> snapKeyFrameLists(const OVSource &source)
{
    const OVSourceParameter *parameter = source.parameter();
    // A source without parameters offers no keyframes, but its edges can still attract the
    // playhead.
    if (!parameter) return {};
    if (source.sourceType() == SourceType::TypeAudio) return {parameter->audioLevelArray()};
    return {parameter->anchorPointArray(), parameter->positionArray(), parameter->scaleArray(),
            parameter->rotateArray(), parameter->opacityAry()};
}

float snappedPlayheadTime(float T0, double scaleWidth, const std::vector<std::shared_ptr<OVSource>> &sources,
                          std::optional<MarkerEdge> marker)
{
    if (!(scaleWidth > 0)) return T0;
    // The reach is fixed in points, so it shrinks in seconds as the scale grows: at 72 points per
    // second it is 0.5 s.
    const float reach = float(kSnapReach / scaleWidth);
    float best = reach;
    std::optional<float> choice;
    const auto take = [&](float time, float distance) {
        choice = time;
        best = distance;
    };
    for (const std::shared_ptr<OVSource> &source : sources) {
        if (!source) continue;
        const float start = float(source->startTime());
        const float end = float(source->startTime() + source->duration());
        const float toStart = std::abs(start - T0);
        const float toEnd = std::abs(end - T0);
        // The end is tried only if the start fails: with T0 5, reach 0.5, start 4.7 and end 5.1,
        // the start is the candidate although the end is nearer.
        if (toStart > 0 && toStart <= reach) {
            // Without the test for an empty choice, an edge exactly at the reach would be lost,
            // since best starts at that distance.
            if (!choice || toStart < best) take(start, toStart);
        } else if (toEnd > 0 && toEnd <= reach) {
            if (!choice || toEnd < best) take(end, toEnd);
        }
        if (!source->isShowKeyFrames()) continue;
        // Keyframe times count from the source's keyframe start.
        const float keyStart = float(source->keyFrameStartTime());
        if (T0 < keyStart || T0 > keyStart + float(source->duration())) continue;
        for (const QVariantList &keys : snapKeyFrameLists(*source)) {
            for (const QVariant &key : keys) {
                const float time = keyStart + key.toMap().value(kTimeKey).toFloat();
                const float distance = std::abs(time - T0);
                // Unlike an edge, a keyframe exactly at T0 counts; its distance of 0 then holds
                // the playhead there.
                if (distance < best) take(time, distance);
            }
        }
    }
    if (marker && marker->distance < best) take(marker->time, marker->distance);
    return choice.value_or(T0);
}

} // namespace timeline
