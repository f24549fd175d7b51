#pragma once
// The background threads of long media work (thumbnail strips, frame
// extraction, audio transcoding), apart from the global pool so that a few
// long strips never hold up short background work such as picture loading.
// Jobs must not touch the model or views; they hand results to the main
// thread themselves.
//
// At exit the pool raises `stopping()` and waits for its jobs, so long jobs
// check that flag between steps and give up (writing nothing).

#include <QtCore/QThreadPool>

#include <atomic>
#include <functional>

namespace platform::media {

class MediaThreadPool {
public:
    static QThreadPool &instance();
    // Runs `job` on one of the media threads.
    static void start(std::function<void()> job);
    // True once the process is going down.
    static const std::atomic_bool &stopping();
};

} // namespace platform::media
