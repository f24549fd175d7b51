/*
 * Keeps one process-wide pool, built on first use, for long media jobs. Its destructor raises the
 * stop flag before waiting, since jobs that poll the flag would otherwise run to their end and
 * hold up the exit.
 */
#include "platform/media/MediaThreadPool.h"

#include <QtCore/QThread>

#include <algorithm>

namespace platform::media {

namespace {

struct Pool {
    Pool() { threads.setMaxThreadCount(std::max(4, QThread::idealThreadCount())); }
    ~Pool()
    {
        stopping.store(true);
        threads.waitForDone();
    }
    std::atomic_bool stopping{false};
    QThreadPool threads;
};

Pool &pool()
{
    static Pool instance;
    return instance;
}

} // namespace

QThreadPool &MediaThreadPool::instance()
{
    return pool().threads;
}

void MediaThreadPool::start(std::function<void()> job)
{
    pool().threads.start(std::move(job));
}

const std::atomic_bool &MediaThreadPool::stopping()
{
    return pool().stopping;
}

} // namespace platform::media
