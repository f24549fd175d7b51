/*
 * Turns the project's clips and sound layers into mix segments for an export range. The select
 * function filters the sources, sharedPart cuts each one's window to the range and the play
 * duration, and segmentOf turns the result into a media start and output samples. Clips come first
 * in the result, then sound layers, which may also carry a sampled gain curve.
 */
#include "app/export/ExportAudioSegments.h"

#include "app/annotations/text/AnnotationSpan.h"
#include "app/model/sources/ClipMediaTime.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/sources/OVVideoSource.h"

#include <algorithm>
#include <cmath>

using platform::media::AudioMix;
using platform::media::AudioMixSegment;

namespace ExportAudioSegments {

namespace {

// The 0.1 s thresholds, with room for times stored as 32-bit floats.
constexpr double kThreshold = 0.1;
// A 0.1 s clip reckoned as 2.1f - 2.0 comes to about 0.0999999; the slack still admits it, while a
// sound layer of 0.1f stays excluded.
constexpr double kSlack = 1e-6;
constexpr double kGainStep = 0.01;

bool muted(const OVSource &source)
{
    // A source without parameters counts as not muted.
    const OVSourceParameter *parameter = source.parameter();
    return parameter && parameter->isMute();
}

AudioMixSegment segmentOf(const OVSource &source, const Shared &shared)
{
    AudioMixSegment segment;
    segment.path = source.filePath();
    segment.tempo = ClipMediaTime::speedOf(source);
    // Multiplying by the tempo turns project seconds into medium seconds: with a trimLocation of
    // 3, speed 2 and a start 2 s into the clip, it is 3 + 2 x 2 = 7.
    segment.mediaStart = std::max(0.0, ClipMediaTime::soundStartTimeOf(source, shared.begin)) * segment.tempo;
    segment.outputStart = std::llround(shared.output * AudioMix::kSampleRate);
    segment.length = std::llround(shared.length * AudioMix::kSampleRate);
    return segment;
}

// The preview's gain of a sound layer with `isEffect` at project time `time`.
double layerGain(const OVSource &source, double time)
{
    return 0.5 * annotations::layerVolume(source, time);
}

} // namespace

std::optional<Shared> sharedPart(double s, double d, const Range &range)
{
    if (!std::isfinite(s) || !std::isfinite(d) || d < 0)
        return std::nullopt;
    Shared shared;
    // With s = 2, d = 5 and a range from 1 of length 10, begin is 2 and the length 5. A totalTime
    // of 6 cuts that to 4, and output is 1.
    shared.begin = std::max(s, range.start);
    const double length = std::min(s + d, range.start + range.length) - shared.begin;
    if (!(length > 0))
        return std::nullopt;
    shared.length = shared.begin + length > range.totalTime ? range.totalTime - shared.begin : length;
    // The cut can leave nothing, or a negative length, when the part begins at or after the play
    // duration's end.
    if (!(shared.length > 0))
        return std::nullopt;
    shared.output = shared.begin - range.start;
    return shared;
}

std::vector<AudioMixSegment> select(const std::vector<std::vector<std::shared_ptr<OVSource>>> &tracks,
                                    const std::vector<std::shared_ptr<OVSource>> &annotations, const Range &range)
{
    std::vector<AudioMixSegment> segments;
    for (const auto &clips : tracks) {
        for (const std::shared_ptr<OVSource> &clip : clips) {
            const auto *video = dynamic_cast<const OVVideoSource *>(clip.get());
            // The cast also yields null for an empty pointer, so the first test covers both.
            if (!video || video->sourceType() != OVSource::TypeVideo || video->isRewind() || muted(*video))
                continue;
            const std::optional<Shared> shared = sharedPart(video->transtionStartTime(), video->duration(), range);
            if (shared && shared->length >= kThreshold - kSlack)
                segments.push_back(segmentOf(*video, *shared));
        }
    }
    for (const std::shared_ptr<OVSource> &layer : annotations) {
        if (!layer || layer->sourceType() != OVSource::TypeAudio || muted(*layer))
            continue;
        const std::optional<Shared> shared = sharedPart(layer->startTime(), layer->duration(), range);
        if (!shared || !(shared->length > kThreshold + kSlack))
            continue;
        AudioMixSegment segment = segmentOf(*layer, *shared);
        const OVSourceParameter *parameter = layer->parameter();
        if (parameter && parameter->isEffect()) {
            // From the source's own time at the segment's start, as the preview counts.
            const auto steps = qint64(std::ceil(shared->length / kGainStep));
            segment.gainStep = kGainStep;
            segment.gains.reserve(size_t(steps) + 1);
            // A length of 0.255 s gives 26 steps and 27 gains, the last at 0.26 s, so the curve
            // reaches past the segment's end. Times are multiplied out from k, which keeps
            // rounding errors from adding up.
            for (qint64 k = 0; k <= steps; ++k)
                segment.gains.push_back(float(layerGain(*layer, shared->begin + double(k) * kGainStep)));
        }
        segments.push_back(std::move(segment));
    }
    return segments;
}

} // namespace ExportAudioSegments
