/*
 * Each pump asks the output how much room it has, sums the voices into a chunk, limits it, writes
 * it and updates the two frame counters that audio positions are read from. Silence is written
 * when no voice is held, so the counters keep moving between sounds. The voice list is shared with
 * the main thread under m_voicesMutex, while the mix buffer is used only inside pump(). In
 * OwnThread mode the output is started, pumped and stopped within runThread().
 */
#include "app/sound/SoundEngine.h"

#include "app/sound/DeviceSoundOutput.h"
#include "app/sound/NullSoundOutput.h"
#include "app/sound/SoundVoice.h"
#include "platform/foundation/UserDefaults.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QThread>
#include <QtCore/QTimer>

#include <algorithm>

namespace {

const char *const kOutputVariable = "QUIBLET_AUDIO_OUTPUT";
const QString kOutputDefault = QStringLiteral("audioOutput");
const QString kNull = QStringLiteral("null");
const QString kDevice = QStringLiteral("device");

constexpr int kPumpMilliseconds = 5;
// The most frames mixed at once, so a long gap in pumping never makes one
// huge mix.
constexpr qint64 kMaxChunk = 4096;

} // namespace

SoundEngine::SoundEngine(std::unique_ptr<SoundOutput> output, Pumping pumping, Format format)
    : m_format(format), m_output(std::move(output))
{
    if (pumping == Pumping::Manual) {
        startOutput();
        return;
    }
    m_thread.reset(QThread::create([this] { runThread(); }));
    m_thread->setObjectName(QStringLiteral("SoundEngine"));
    m_thread->start(QThread::TimeCriticalPriority);
}

SoundEngine::~SoundEngine()
{
    if (m_thread) {
        // quit() ends the event loop in runThread(), which then stops the output. The wait is
        // required because that thread works on this object's members.
        m_thread->quit();
        m_thread->wait();
    } else {
        m_output->stop();
    }
}

namespace {

std::unique_ptr<SoundEngine> &sharedEngine()
{
    static std::unique_ptr<SoundEngine> engine;
    return engine;
}

} // namespace

SoundEngine &SoundEngine::shared()
{
    std::unique_ptr<SoundEngine> &engine = sharedEngine();
    if (!engine) {
        engine = std::make_unique<SoundEngine>(makeOutput(outputKindFromSettings()), Pumping::OwnThread);
        // The device goes before the application object does.
        qAddPostRoutine([] { sharedEngine().reset(); });
    }
    return *engine;
}

SoundEngine::OutputKind SoundEngine::outputKindFromSettings()
{
    // The environment variable wins unless it is blank. After trimming and lowercasing, " NULL "
    // selects the null output, and any other text, even a misspelt one, selects the device.
    QString kind = qEnvironmentVariable(kOutputVariable).trimmed().toLower();
    if (kind.isEmpty()) kind = platform::UserDefaults::standard().stringForKey(kOutputDefault).trimmed().toLower();
    return kind == kNull ? OutputKind::Null : OutputKind::Device;
}

std::unique_ptr<SoundOutput> SoundEngine::makeOutput(OutputKind kind)
{
    if (kind == OutputKind::Device && DeviceSoundOutput::hasDevice()) return std::make_unique<DeviceSoundOutput>();
    return std::make_unique<NullSoundOutput>();
}

void SoundEngine::startOutput()
{
    if (m_output->start(m_format.sampleRate, m_format.channels)) return;
    qWarning("The sound plays on the null output");
    m_output = std::make_unique<NullSoundOutput>();
    m_output->start(m_format.sampleRate, m_format.channels);
}

void SoundEngine::runThread()
{
    startOutput();
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &timer, [this] { pump(); });
    timer.start(kPumpMilliseconds);
    QEventLoop loop;
    loop.exec();
    timer.stop();
    m_output->stop();
}

void SoundEngine::addVoice(const std::shared_ptr<SoundVoice> &voice)
{
    if (!voice) return;
    const std::lock_guard lock(m_voicesMutex);
    // A voice listed twice would be read twice for each chunk and run ahead of its time.
    if (std::find(m_voices.begin(), m_voices.end(), voice) == m_voices.end()) m_voices.push_back(voice);
}

void SoundEngine::removeVoice(const std::shared_ptr<SoundVoice> &voice)
{
    const std::lock_guard lock(m_voicesMutex);
    m_voices.erase(std::remove(m_voices.begin(), m_voices.end(), voice), m_voices.end());
}

bool SoundEngine::hasVoice(const std::shared_ptr<SoundVoice> &voice) const
{
    const std::lock_guard lock(m_voicesMutex);
    return std::find(m_voices.begin(), m_voices.end(), voice) != m_voices.end();
}

void SoundEngine::pump()
{
    const std::lock_guard pumping(m_pumpMutex);
    // The room is read once, so a pump ends even while the output drains: 10000 free frames go out
    // as 4096, 4096 and 1808.
    qint64 free = m_output->framesFree();
    while (free > 0) {
        const qint64 frames = std::min(free, kMaxChunk);
        m_mix.assign(size_t(frames) * size_t(m_format.channels), 0.0f);
        // The list is copied so that the lock is not held while a voice opens its medium or
        // decodes, which would stall the main thread in addVoice() or removeVoice(). The shared
        // pointers keep the voices alive meanwhile.
        std::vector<std::shared_ptr<SoundVoice>> voices;
        {
            const std::lock_guard lock(m_voicesMutex);
            voices = m_voices;
        }
        const qint64 outputFrame = m_written.load();
        for (const auto &voice : voices) {
            // A voice removed while this chunk mixes is left out.
            if (hasVoice(voice)) voice->mixInto(m_mix.data(), frames, outputFrame, m_format);
        }
        // Voices are summed without a limit, so samples of 0.8 and 0.7 reach 1.5 and are cut to 1
        // here.
        for (float &sample : m_mix)
            sample = std::clamp(sample, -1.0f, 1.0f);
        m_output->write(m_mix.data(), frames);
        m_written.fetch_add(frames);
        free -= frames;
    }
    // Updated even when nothing was written, since the queue drains between pumps.
    m_played.store(m_written.load() - m_output->framesQueued());
}
