#pragma once
// The sound of a medium for playback: decoded from a media time on,
// converted (libswresample) to interleaved 32-bit float at the player's
// rate and channel count, and played faster or slower with its pitch kept
// (libavfilter's "atempo", in stages of 0.5 to 2 for rates outside that
// range). The preview's sound engine reads clip and layer sound through
// it, and a sound mix that must match the preview reads the same samples.
//
// Decoding is sample-exact: the first sample read is the one at the media
// time asked for (samples before it in the first decoded frame are
// dropped). Media time is the audio stream's presentation time in seconds.
//
// Opening reads the header and seeks; each read decodes what it needs. An
// instance is used by one thread at a time and may move between threads.

#include "platform/media/MediaResult.h"

#include <QtCore/QString>

#include <memory>

namespace platform::media {

class AudioPlaybackDecoder {
public:
    // What read() hands out: interleaved float frames.
    struct Format {
        int sampleRate = 48000;
        int channels = 2;
    };

    // Opens the first audio stream of the file at `path` for reading from
    // `mediaStart` seconds on at `tempo` media seconds per second of
    // output (1 plays as it is). Fails for a missing or unreadable file, a
    // medium without sound, a tempo that is not a positive finite number,
    // or a format with no channels or no rate.
    static MediaResult<std::unique_ptr<AudioPlaybackDecoder>> open(const QString &path, double mediaStart,
                                                                   double tempo, Format format);

    ~AudioPlaybackDecoder();
    AudioPlaybackDecoder(const AudioPlaybackDecoder &) = delete;
    AudioPlaybackDecoder &operator=(const AudioPlaybackDecoder &) = delete;

    // Writes up to `frames` frames (frames x channels floats) to `out`;
    // returns how many: fewer only at the end of the sound, 0 after it.
    qint64 read(float *out, qint64 frames);
    // Whether every frame has been read.
    bool atEnd() const;

    const Format &format() const { return m_format; }
    double tempo() const { return m_tempo; }

    // The "atempo" stages for a tempo: each in [0.5, 2], their product
    // the tempo ("atempo=2,atempo=1.5" for 3); empty for 1.
    static QString tempoFilterChain(double tempo);

private:
    struct State;
    AudioPlaybackDecoder(Format format, double tempo);

    Format m_format;
    double m_tempo = 1;
    std::unique_ptr<State> m_state;
};

} // namespace platform::media
