#include "app/timeline/scale/LayerKeyTrims.h"

#include <algorithm>

namespace timeline {

namespace {

constexpr double kShortest = 0.1;

// Moves the start by `offset` seconds (the end stays), holding a sound's
// trim location in its media.
LayerTimes movedStart(const LayerTimes &layer, const LayerMedia &media, double offset)
{
    LayerTimes out = layer;
    if (media.isAudio) {
        // Earlier than the sound's beginning the edge stops.
        offset = std::max(offset, -layer.trimLocation);
        const double duration = layer.duration - offset;
        out.trimLocation = std::clamp(layer.trimLocation + offset, 0.0,
                                      std::max(0.0, media.originalDuration - duration));
    }
    out.start = layer.start + offset;
    out.duration = layer.duration - offset;
    return out;
}

// Sets the duration, ending a sound where its media ends at the latest.
LayerTimes withDuration(const LayerTimes &layer, const LayerMedia &media, double duration)
{
    LayerTimes out = layer;
    out.duration = media.isAudio ? std::min(duration, media.originalDuration - layer.trimLocation) : duration;
    return out;
}

} // namespace

LayerTimes trimmedAtMark(const LayerTimes &layer, const LayerMedia &media, double t, bool head)
{
    return head ? movedStart(layer, media, t) : withDuration(layer, media, t);
}

std::optional<LayerTimes> trimmedToPlayhead(const LayerTimes &layer, const LayerMedia &media, double now, bool head)
{
    // Compared as the 32-bit times the layer keeps.
    const float s = float(layer.start);
    const float playhead = float(now);
    if (head) {
        const float end = float(layer.start + layer.duration);
        if (!(double(end - playhead) > kShortest)) return std::nullopt;
        return movedStart(layer, media, double(playhead) - layer.start);
    }
    if (!(double(playhead - s) > kShortest)) return std::nullopt;
    return withDuration(layer, media, double(playhead - s));
}

} // namespace timeline
