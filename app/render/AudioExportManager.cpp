/*
 * Runs two kinds of audio job on the media thread pool. combineWithVideoPath keeps its state in a
 * process-wide table keyed by export path, so it does not depend on the manager that started it.
 * exportVideo shares a Run with its job: the worker writes progress into it, a main-thread timer
 * reads it, and a queued call brings the result back to finished. Segments have to be added before
 * exportVideo, which copies them for the worker.
 */
#include "app/render/AudioExportManager.h"

#include "platform/media/AudioTranscoder.h"
#include "platform/media/MediaError.h"
#include "platform/media/MediaThreadPool.h"
#include "platform/media/MovieSoundMux.h"

#include <QtCore/QHash>
#include <QtCore/QLoggingCategory>
#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>

#include <atomic>
#include <cmath>

#include <mutex>
#include <vector>

using platform::media::AudioMix;
using platform::media::AudioTranscoder;
using platform::media::MediaThreadPool;

namespace {

Q_LOGGING_CATEGORY(lcAudioExport, "quiblet.render.audioexport")

constexpr int kProgressIntervalMs = 10;

// The export paths being written, with who waits for each, shared by the
// background jobs.
struct RunningExports {
    std::mutex mutex;
    QHash<QString, std::vector<std::function<void()>>> waiting;
};

RunningExports &runningExports()
{
    static RunningExports running;
    return running;
}

} // namespace

void AudioExportManager::combineWithVideoPath(const QString &videoPath, const QString &exportPath,
                                              std::function<void()> completion)
{
    {
        RunningExports &running = runningExports();
        const std::lock_guard lock(running.mutex);
        auto found = running.waiting.find(exportPath);
        if (found != running.waiting.end()) {
            if (completion) found->push_back(std::move(completion));
            return;
        }
        std::vector<std::function<void()>> waiters;
        if (completion) waiters.push_back(std::move(completion));
        // Entered before the job is queued, so the job finds its entry even if it finishes at
        // once, and a second call sees the path as taken.
        running.waiting.insert(exportPath, std::move(waiters));
    }
    MediaThreadPool::start([videoPath, exportPath] {
        // Failures leave no file and are not reported; at exit the work
        // stops and leaves no file either.
        if (!videoPath.isEmpty() && !exportPath.isEmpty())
            AudioTranscoder::transcodeToAac(videoPath, exportPath, &MediaThreadPool::stopping());
        std::vector<std::function<void()>> waiters;
        {
            RunningExports &running = runningExports();
            const std::lock_guard lock(running.mutex);
            // Taken out under the lock but called after its release: a waiter may then call
            // isExporting or start a new export to the same path without blocking on this mutex.
            waiters = running.waiting.take(exportPath);
        }
        for (const auto &waiter : waiters) waiter();
    });
}

bool AudioExportManager::isExporting(const QString &exportPath)
{
    RunningExports &running = runningExports();
    const std::lock_guard lock(running.mutex);
    return running.waiting.contains(exportPath);
}

// What the worker and the main thread share: the share written, the stop
// flag, and whether the result may still be reported.
struct AudioExportManager::Run {
    std::atomic<double> progress{0};
    std::atomic_bool stop{false};
    // Read and cleared on the main thread only.
    AudioExportManager *owner = nullptr;
};

AudioExportManager::AudioExportManager() = default;

AudioExportManager::AudioExportManager(const QString &videoPath)
    : m_videoPath(videoPath)
{
}

AudioExportManager::~AudioExportManager()
{
    cancelExport();
}

void AudioExportManager::addAudioTrackWithFile(platform::media::AudioMixSegment segment)
{
    m_segments.push_back(std::move(segment));
}

void AudioExportManager::exportVideo(const QString &outputPath, double duration)
{
    // A manager has one run at a time; an earlier one is told to stop and its result is dropped.
    cancelExport();
    auto run = std::make_shared<Run>();
    run->owner = this;
    m_run = run;
    m_timer = std::make_unique<QTimer>();
    m_timer->setInterval(kProgressIntervalMs);
    QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), [this] { tick(); });
    m_timer->start();
    // 1.5 seconds at 48000 gives 72000 frames; a zero, negative, infinite or NaN duration gives 0.
    const qint64 frames = std::isfinite(duration) && duration > 0 ? std::llround(duration * AudioMix::kSampleRate) : 0;
    MediaThreadPool::start([run, segments = m_segments, moviePath = m_videoPath, outputPath, frames] {
        AudioMix mix(segments, frames);
        const std::function<void(double)> progress = [&run](double share) { run->progress = share; };
        const bool sound = mix.hasSound();
        platform::Error error;
        if (sound)
            error = platform::media::MovieSoundMux::mux(moviePath, mix, outputPath, &run->stop, progress);
        for (const QString &file : mix.silentFiles())
            qCWarning(lcAudioExport) << "no sound mixed from" << file;
        // Work that ended without an error while the pool shuts down still counts as cancelled,
        // even when there was no sound to write.
        if (MediaThreadPool::stopping() && error.isNull())
            error = platform::media::mediaError(platform::media::MediaErrorCode::Cancelled, QStringLiteral("stopping"));
        // Reported only while the manager still waits for it.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [run, error, sound] {
                // Runs on the main thread, where cancelExport clears owner, so a result already
                // queued at that moment is dropped and a destroyed manager is not touched.
                if (!run->stop && run->owner)
                    run->owner->finished(error.isNull(), error, sound);
            },
            Qt::QueuedConnection);
    });
}

void AudioExportManager::cancelExport()
{
    // The stop flag ends the worker, while clearing owner silences its result; the worker keeps
    // Run alive through its own pointer. Without a run there is nothing to signal.
    if (m_run) {
        m_run->stop = true;
        m_run->owner = nullptr;
    }
    m_run.reset();
    m_timer.reset();
}

void AudioExportManager::tick()
{
    if (m_run && m_progressHanlder)
        m_progressHanlder(m_run->progress.load());
}

void AudioExportManager::finished(bool success, const platform::Error &error, bool wroteSound)
{
    m_wroteSound = success && wroteSound;
    if (m_run)
        m_run->owner = nullptr;
    m_run.reset();
    // Run and timer are cleared before the handler is called, so it can start a new export without
    // this cleanup undoing it.
    m_timer.reset();
    // A copy: the handler may let this manager go.
    const CompleteHandler handler = m_completeHanlder;
    if (handler)
        handler(success, error);
}
