#pragma once
// A sound mix for a movie: segments of media sound placed on one timeline
// and summed into 48 kHz stereo float, clamped to [-1, 1], with no
// normalisation. Each segment is read through AudioPlaybackDecoder (the
// preview's decoder: sample-exact, "atempo" keeping the pitch) from its
// media start at its tempo, placed at its output frame, and scaled by its
// gain: 1, or a table of gains a fixed step apart in output time, linear
// between entries and held after the last. A segment whose file is
// missing, unreadable or without sound adds nothing and is reported once
// (`silentFiles`). Decoders open when their segment starts and close when
// it ends. Used by one thread at a time.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <vector>

namespace platform::media {

struct AudioMixSegment {
    QString path;
    // Where the sound starts in the medium, in seconds, and media seconds
    // per output second.
    double mediaStart = 0;
    double tempo = 1;
    // Where the segment lies in the mix, in frames (48000 a second).
    qint64 outputStart = 0;
    qint64 length = 0;
    // The gain table; empty for a gain of 1.
    std::vector<float> gains;
    double gainStep = 0.01;
};

class AudioMix {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;

    AudioMix(std::vector<AudioMixSegment> segments, qint64 totalFrames);
    ~AudioMix();
    AudioMix(const AudioMix &) = delete;
    AudioMix &operator=(const AudioMix &) = delete;

    // Writes the next `frames` frames (interleaved stereo) to `out`, fewer
    // only at the end of the mix; returns how many.
    qint64 read(float *out, qint64 frames);
    qint64 position() const { return m_position; }
    qint64 totalFrames() const { return m_total; }
    // Files that added nothing: missing, unreadable or without sound.
    const QStringList &silentFiles() const { return m_silent; }
    // Whether any segment's file has a sound stream (headers only read;
    // the others join `silentFiles`).
    bool hasSound();

private:
    struct Voice;
    void start(Voice &voice);

    std::vector<std::unique_ptr<Voice>> m_voices;
    qint64 m_total = 0;
    qint64 m_position = 0;
    QStringList m_silent;
    std::vector<float> m_scratch;
};

} // namespace platform::media
