#include "app/render/AudioExportManager.h"

#include "platform/media/AudioTranscoder.h"
#include "platform/media/MediaThreadPool.h"

#include <QtCore/QHash>

#include <mutex>
#include <vector>

using platform::media::AudioTranscoder;
using platform::media::MediaThreadPool;

namespace {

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
