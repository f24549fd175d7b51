#include "app/render/TrackWalk.h"

#include "app/model/document/TransitionTypes.h"
#include "app/model/sources/OVSource.h"

#include <QtCore/QVariantMap>

#include <algorithm>
#include <cmath>

namespace {

const QString kFirst = QStringLiteral("first");
const QString kTail = QStringLiteral("tail");
const QString kType = QStringLiteral("type");
const QString kDuration = QStringLiteral("duration");

// A transition duration the walk may divide by, else 0 (none).
double usableDuration(float duration)
{
    return std::isfinite(duration) && duration > 0.0f ? double(duration) : 0.0;
}

// The progress of the spotlight's repeating cycles after e seconds of the
// tail: e reduced into (0, 1.5] by whole cycles, over one cycle.
double cycleProgress(double e)
{
    if (e > TrackWalk::kOnlyLastCycle) e -= (std::ceil(e / TrackWalk::kOnlyLastCycle) - 1.0) * TrackWalk::kOnlyLastCycle;
    return e / TrackWalk::kOnlyLastCycle;
}

// The head case: x lies in the first P seconds of the clip.
TrackWalkResult headCase(const TrackWalkClip &clip, double c, double head, double x)
{
    TrackWalkResult result;
    const double u = (c + head - x) / head; // 1 at the clip's start, 0 at the head's end
    result.currentAlpha = TransitionTypes::isCrossTransition(clip.headType) ? 1.0 - u : 1.0;
    if (TransitionTypes::isOnlyLastTransition(clip.headType)) {
        result.transitionType = 0;
        result.progress = 1.0;
    } else {
        result.transitionType = clip.headType;
        result.progress = std::min(u, TrackWalk::kProgressCap);
    }
    return result;
}

// The tail case: x lies in the last T seconds of clip i (T = 0: its final
// instant only, which shows the clip as it is).
TrackWalkResult tailCase(std::span<const TrackWalkClip> clips, size_t i, double c, double tail, double x)
{
    const TrackWalkClip &clip = clips[i];
    TrackWalkResult result;
    if (tail <= 0.0) {
        result.currentAlpha = 1.0;
        result.nextAlpha = 1.0;
        result.progress = TrackWalk::kProgressCap;
        result.transitionType = 0;
        return result;
    }
    const double e = x - (c + clip.duration - tail); // time since the tail began
    const bool cross = TransitionTypes::isCrossTransition(clip.tailType);
    result.currentAlpha = cross ? 1.0 - e / tail : 1.0;
    result.nextAlpha = cross ? 0.0 : 1.0;
    const double raw = TransitionTypes::isOnlyLastTransition(clip.tailType) ? cycleProgress(e) : e / tail;
    result.progress = std::min(raw, TrackWalk::kProgressCap);
    result.transitionType = clip.tailType;
    const bool last = i + 1 == clips.size();
    if (!last && TransitionTypes::isBlendTransition(clip.tailType)) {
        result.next = int(i + 1);
        result.nextAlpha = cross ? 1.0 - result.currentAlpha : 1.0;
    }
    return result;
}

} // namespace

TrackWalkResult TrackWalk::walk(std::span<const TrackWalkClip> clips, double x)
{
    for (size_t i = 0; i < clips.size(); ++i) {
        const TrackWalkClip &clip = clips[i];
        const double c = clip.start;
        if (!(c <= x && x <= c + clip.duration)) continue;

        const double head = usableDuration(clip.headDuration);
        const double tail = usableDuration(clip.tailDuration);
        TrackWalkResult result;
        if (x < c + head) {
            result = headCase(clip, c, head, x);
        } else if (x >= c + clip.duration - tail) {
            result = tailCase(clips, i, c, tail, x);
        } else {
            result.currentAlpha = 1.0;
            result.progress = 1.0;
        }
        result.current = int(i);
        return result;
    }
    return {};
}

TrackWalkResult TrackWalk::walk(const std::vector<std::shared_ptr<OVSource>> &clips, double x)
{
    std::vector<TrackWalkClip> records;
    records.reserve(clips.size());
    for (const auto &clip : clips) {
        TrackWalkClip record;
        if (clip) record = clipOf(*clip);
        else record.start = std::nan(""); // an empty slot lies under no playhead
        records.push_back(record);
    }
    return walk(std::span<const TrackWalkClip>(records), x);
}

TrackWalkClip TrackWalk::clipOf(OVSource &source)
{
    const QVariantMap summary = source.transitionInfo();
    const QVariantMap first = summary.value(kFirst).toMap();
    const QVariantMap tail = summary.value(kTail).toMap();
    TrackWalkClip clip;
    clip.start = source.transtionStartTime();
    clip.duration = source.duration();
    clip.headDuration = first.value(kDuration).toFloat();
    clip.headType = first.value(kType).toInt();
    clip.tailDuration = tail.value(kDuration).toFloat();
    clip.tailType = tail.value(kType).toInt();
    return clip;
}
