/*
 * Adds one medium's decoded samples to the engine's mix and keeps the counters its owner reads for
 * the position. The first mixInto() fixes the start frame and opens the decoder; later calls read
 * on from there until a short read ends the voice. The values other threads read while it plays
 * are atomic, while m_opened, the decoder and the scratch buffer belong to the pumping thread.
 */
#include "app/sound/SoundVoice.h"

#include <algorithm>

SoundVoice::SoundVoice(const QString &path, double mediaStart, double tempo, float volume)
    : m_path(path), m_mediaStart(mediaStart), m_tempo(tempo), m_volume(volume)
{
}

SoundVoice::~SoundVoice() = default;

void SoundVoice::mixInto(float *mix, qint64 frames, qint64 outputFrame,
                         const platform::media::AudioPlaybackDecoder::Format &format)
{
    if (m_finished.load() || frames <= 0) return;
    if (!m_opened) {
        // Set before the attempt, so a medium that fails to open is not tried again at the next
        // pump.
        m_opened = true;
        m_startFrame.store(outputFrame);
        auto opened = platform::media::AudioPlaybackDecoder::open(m_path, m_mediaStart, m_tempo, format);
        if (!opened) {
            qWarning("No sound from %s: %s", qPrintable(m_path), qPrintable(opened.error().message()));
            m_finished.store(true);
            return;
        }
        m_decoder = opened.take();
    }
    const size_t count = size_t(frames) * size_t(format.channels);
    if (m_scratch.size() < count) m_scratch.resize(count);
    const qint64 got = m_decoder->read(m_scratch.data(), frames);
    const float volume = m_volume.load();
    const size_t samples = size_t(got) * size_t(format.channels);
    for (size_t i = 0; i < samples; ++i)
        mix[i] += m_scratch[i] * volume;
    m_framesMixed.fetch_add(got);
    // With 4096 frames asked for and 1000 read, 1000 are counted and the voice is finished; the
    // rest of the chunk keeps what other voices put there.
    if (got < frames) m_finished.store(true);
}
