/*
 * Writes a video's sound to an AAC file on a background job and keeps the set of export paths in
 * progress. A path joins the set before its job is dispatched and leaves it when the transcoder
 * returns, with a mutex guarding each access.
 */
#include "app/export/AudioExportManager.h"

#include "platform/foundation/Dispatch.h"
#include "platform/media/AudioTranscoder.h"

#include <QtCore/QSet>

#include <mutex>

namespace {

// The export paths being written, shared by the background jobs.
struct RunningExports {
    std::mutex mutex;
    QSet<QString> paths;
};

RunningExports &runningExports()
{
    static RunningExports running;
    return running;
}

} // namespace

void AudioExportManager::combineWithVideoPath(const QString &videoPath, const QString &exportPath)
{
    if (videoPath.isEmpty() || exportPath.isEmpty()) return;
    {
        RunningExports &running = runningExports();
        const std::lock_guard lock(running.mutex);
        if (running.paths.contains(exportPath)) return;
        // Test and insert share one lock, so two callers asking for the same path cannot both
        // start a job.
        running.paths.insert(exportPath);
    }
    platform::dispatchGlobal([videoPath, exportPath] {
        // Failures leave no file and are not reported.
        platform::media::AudioTranscoder::transcodeToAac(videoPath, exportPath);
        // The lock is taken after the transcode, so isExporting does not wait for it. The path
        // goes on failure too, so false means not running, not that a file exists.
        RunningExports &running = runningExports();
        const std::lock_guard lock(running.mutex);
        running.paths.remove(exportPath);
    });
}

bool AudioExportManager::isExporting(const QString &exportPath)
{
    RunningExports &running = runningExports();
    const std::lock_guard lock(running.mutex);
    return running.paths.contains(exportPath);
}
