/*
 * Each start builds a fresh voice from the source's path, speed and volume and hands it to the
 * engine; a stop takes it out again. While a voice is held, the position is computed from its
 * frame counters and the engine's; without one it is the last stored time. audioStop() joins the
 * two by saving the computed position before the voice goes.
 */
#include "app/sound/AudioItem.h"

#include "app/model/sources/ClipMediaTime.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/sources/OVVideoSource.h"
#include "app/sound/SoundEngine.h"
#include "app/sound/SoundVoice.h"

#include <algorithm>

namespace {

bool isMuted(const OVSource *source)
{
    return source && source->parameter() && source->parameter()->isMute();
}

} // namespace

AudioItem::AudioItem(const QString &path, SoundEngine &engine) : m_path(path), m_engine(engine) {}

AudioItem::~AudioItem()
{
    dropVoice();
}

std::unique_ptr<AudioItem> AudioItem::initWithSource(const std::shared_ptr<OVSource> &source, SoundEngine *engine)
{
    if (!source || source->filePath().isEmpty()) return nullptr;
    std::unique_ptr<AudioItem> item(new AudioItem(source->filePath(), engine ? *engine : SoundEngine::shared()));
    item->m_source = source;
    return item;
}

std::unique_ptr<AudioItem> AudioItem::initWithFilePath(const QString &path, SoundEngine *engine)
{
    if (path.isEmpty()) return nullptr;
    return std::unique_ptr<AudioItem>(new AudioItem(path, engine ? *engine : SoundEngine::shared()));
}

void AudioItem::dropVoice()
{
    if (!m_voice) return;
    m_engine.removeVoice(m_voice);
    m_voice.reset();
}

void AudioItem::audioPlayWithTime(double x)
{
    // Saves the position reached so far. A reversed clip keeps that position, since the return
    // below comes before the new start is stored.
    audioStop();
    const auto *video = qobject_cast<const OVVideoSource *>(m_source.get());
    if (video && video->sourceType() == OVSource::TypeVideo && video->isRewind()) return;
    if (isMuted(m_source.get())) m_volume = 0.0f;

    // A start at x = 3 with speed 2 opens the medium at 6 s; without a source the speed is 1.
    m_tempo = m_source ? ClipMediaTime::speedOf(*m_source) : 1.0;
    m_startTime = x;
    m_stoppedTime = x;
    const QString path = m_source && !m_source->filePath().isEmpty() ? m_source->filePath() : m_path;
    // The scaled timeline holds media time x x speed at position x.
    m_voice = std::make_shared<SoundVoice>(path, std::max(0.0, x) * m_tempo, m_tempo, m_volume);
    m_engine.addVoice(m_voice);
}

void AudioItem::audioStop()
{
    m_stoppedTime = currentTime();
    dropVoice();
}

void AudioItem::setVolume(double v)
{
    if (isMuted(m_source.get())) m_volume = 0.0f;
    else if (m_source && m_source->parameter() && m_source->parameter()->isEffect()) m_volume = float(v * 0.5);
    else m_volume = 1.0f;
    if (m_voice) m_voice->setVolume(m_volume);
}

bool AudioItem::isPlaying() const
{
    return m_voice && !m_voice->isFinished();
}

double AudioItem::currentTime() const
{
    if (!m_voice) return m_stoppedTime;
    const qint64 start = m_voice->startFrame();
    if (start < 0) return m_startTime;
    // The difference is negative while the voice's first frame still waits in the output's queue,
    // and it grows on after the sound has ended; the clamp holds both. With start frame 48000,
    // 72000 frames played, at least 24000 mixed and 48000 Hz, a start at 3 s gives 3.5 s.
    const qint64 played = std::clamp<qint64>(m_engine.framesPlayed() - start, 0, m_voice->framesMixed());
    return m_startTime + double(played) / m_engine.format().sampleRate;
}
