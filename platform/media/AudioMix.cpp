/*
 * Sums timed sound segments into one stereo stream, block by block. The constructor makes a voice
 * for each segment that falls within the mix; read then opens a voice's decoder at the first block
 * it touches, adds its scaled samples and closes it at the segment's end. The position is the
 * clock all voices share and only moves forward. A voice marked silent, by hasSound or by a failed
 * opening, is skipped from then on.
 */
#include "platform/media/AudioMix.h"

#include "platform/media/AudioPlaybackDecoder.h"
#include "platform/media/MediaFile.h"

#include <algorithm>
#include <cmath>

namespace platform::media {

struct AudioMix::Voice {
    AudioMixSegment segment;
    // Null until the segment starts, after it ends, and when opening failed.
    std::unique_ptr<AudioPlaybackDecoder> decoder;
    // Frames of the segment read so far.
    qint64 done = 0;
    bool started = false;
    bool silent = false;

    float gainAt(qint64 frame) const
    {
        const std::vector<float> &gains = segment.gains;
        if (gains.empty())
            return 1.0f;
        // With a step of 0.01 s an entry covers 480 frames, so frame 720 lies at 1.5, halfway
        // between entries 1 and 2.
        const double position = double(frame) / (segment.gainStep * kSampleRate);
        const auto index = qint64(position);
        if (index + 1 >= qint64(gains.size()))
            return gains.back();
        const double fraction = position - double(index);
        return float(gains[size_t(index)] + (gains[size_t(index) + 1] - gains[size_t(index)]) * fraction);
    }
};

AudioMix::AudioMix(std::vector<AudioMixSegment> segments, qint64 totalFrames)
    : m_total(std::max<qint64>(0, totalFrames))
{
    for (AudioMixSegment &segment : segments) {
        // Segments dropped here are not opened, so their files do not show up among the silent
        // ones either.
        if (segment.length <= 0 || segment.outputStart >= m_total)
            continue;
        auto voice = std::make_unique<Voice>();
        voice->segment = std::move(segment);
        m_voices.push_back(std::move(voice));
    }
}

AudioMix::~AudioMix() = default;

void AudioMix::start(Voice &voice)
{
    voice.started = true;
    auto opened = AudioPlaybackDecoder::open(voice.segment.path, voice.segment.mediaStart, voice.segment.tempo,
                                             AudioPlaybackDecoder::Format{kSampleRate, kChannels});
    if (!opened) {
        voice.silent = true;
        if (!m_silent.contains(voice.segment.path))
            m_silent.append(voice.segment.path);
        return;
    }
    voice.decoder = opened.take();
}

// Goes through all voices without stopping at the first sound, so that every file without sound is
// marked before reading begins.
bool AudioMix::hasSound()
{
    bool any = false;
    for (const std::unique_ptr<Voice> &voice : m_voices) {
        auto opened = MediaFile::open(voice->segment.path);
        if (opened && opened.take()->hasAudio()) {
            any = true;
            continue;
        }
        voice->silent = true;
        if (!m_silent.contains(voice->segment.path))
            m_silent.append(voice->segment.path);
    }
    return any;
}

qint64 AudioMix::read(float *out, qint64 frames)
{
    // The request is the upper bound of the clamp, so it must not be negative. With 1000 frames
    // left, asking for 4096 gives 1000.
    frames = std::clamp<qint64>(m_total - m_position, 0, frames);
    std::fill(out, out + frames * kChannels, 0.0f);
    const qint64 begin = m_position;
    const qint64 end = begin + frames;
    for (const std::unique_ptr<Voice> &voice : m_voices) {
        const AudioMixSegment &segment = voice->segment;
        const qint64 segmentEnd = segment.outputStart + segment.length;
        if (voice->silent || segmentEnd <= begin || segment.outputStart >= end)
            continue;
        if (!voice->started)
            start(*voice);
        if (!voice->decoder)
            continue;
        // For a block from 4096 to 8192 and a segment starting at 5000, writing begins 904 frames,
        // or 1808 floats, into the block.
        const qint64 from = std::max(begin, segment.outputStart);
        const qint64 to = std::min(end, segmentEnd);
        m_scratch.resize(size_t((to - from) * kChannels));
        const qint64 got = voice->decoder->read(m_scratch.data(), to - from);
        float *target = out + (from - begin) * kChannels;
        // A decoder that runs out early leaves the rest of its span as it was.
        for (qint64 i = 0; i < got; ++i) {
            const float gain = voice->gainAt(voice->done + i);
            for (int c = 0; c < kChannels; ++c)
                target[i * kChannels + c] += gain * m_scratch[size_t(i * kChannels + c)];
        }
        // Counts the frames asked for, not those received, so the gain table stays tied to output
        // time.
        voice->done += to - from;
        if (to >= segmentEnd)
            voice->decoder.reset();
    }
    // Clamped once after the sum, since a later voice may bring an overshoot back into range.
    for (qint64 i = 0; i < frames * kChannels; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
    m_position = end;
    return frames;
}

} // namespace platform::media
