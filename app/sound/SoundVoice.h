#pragma once
// One sound playing in the sound engine: a medium from a media time on, at
// a tempo (media seconds per second played, pitch kept) and a volume. The
// owner (an AudioItem) makes it and sets its volume on the main thread;
// the engine's pumping thread opens the medium at the first mix, so a slow
// or missing file never holds up the main thread. A medium that cannot be
// read logs its error once and stays silent.

#include "platform/media/AudioPlaybackDecoder.h"

#include <QtCore/QString>

#include <atomic>
#include <memory>
#include <vector>

class SoundVoice {
public:
    SoundVoice(const QString &path, double mediaStart, double tempo, float volume);
    ~SoundVoice();

    // Any thread.
    void setVolume(float volume) { m_volume.store(volume); }
    float volume() const { return m_volume.load(); }
    // The engine's output frame at which its first frame was mixed; -1
    // before the first mix.
    qint64 startFrame() const { return m_startFrame.load(); }
    // Frames of sound mixed so far.
    qint64 framesMixed() const { return m_framesMixed.load(); }
    // True once all its sound is mixed (or its medium could not be read).
    bool isFinished() const { return m_finished.load(); }

    double mediaStart() const { return m_mediaStart; }
    double tempo() const { return m_tempo; }

    // Pumping thread: adds up to `frames` frames of its sound, times its
    // volume, to `mix`, whose first frame is output frame `outputFrame`.
    void mixInto(float *mix, qint64 frames, qint64 outputFrame, const platform::media::AudioPlaybackDecoder::Format &format);

private:
    QString m_path;
    double m_mediaStart;
    double m_tempo;
    std::atomic<float> m_volume;
    std::atomic<qint64> m_startFrame{-1};
    std::atomic<qint64> m_framesMixed{0};
    std::atomic_bool m_finished{false};
    bool m_opened = false;
    std::unique_ptr<platform::media::AudioPlaybackDecoder> m_decoder;
    std::vector<float> m_scratch;
};
