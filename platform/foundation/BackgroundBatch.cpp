/*
 * Gathers blocks in the outermost batch of the current thread and hands them to the global pool
 * when that batch is destroyed. The open batch is found through a thread-local pointer, so
 * collecting needs no lock, and inner batches stay empty.
 */
#include "platform/foundation/BackgroundBatch.h"

#include <QtCore/QThreadPool>

#include <algorithm>

namespace platform {

namespace {

// The outermost open batch of this thread.
thread_local BackgroundBatch *t_open = nullptr;

} // namespace

BackgroundBatch::BackgroundBatch()
{
    if (!t_open) {
        t_open = this;
        m_outermost = true;
    }
}

BackgroundBatch::~BackgroundBatch()
{
    if (!m_outermost)
        return;
    // Cleared first, so later dispatch() calls on this thread no longer reach the batch being
    // destroyed.
    t_open = nullptr;
    if (m_blocks.empty())
        return;
    const size_t count = m_blocks.size();
    // No more tasks than blocks, so no share is empty.
    const size_t tasks
        = std::min(count, size_t(std::max(1, QThreadPool::globalInstance()->maxThreadCount())));
    // Contiguous shares keep the blocks of one task in their start order.
    size_t begin = 0;
    for (size_t task = 0; task < tasks; ++task) {
        // Dividing what is left by the tasks left spreads the remainder: 10 blocks over 4 tasks
        // give 2, 2, 3 and 3.
        const size_t end = begin + (count - begin) / (tasks - task);
        std::vector<std::function<void()>> share(std::make_move_iterator(m_blocks.begin() + qsizetype(begin)),
                                                 std::make_move_iterator(m_blocks.begin() + qsizetype(end)));
        platform::dispatchGlobal([share = std::move(share)] {
            for (const auto &block : share)
                block();
        });
        begin = end;
    }
}

void BackgroundBatch::dispatch(std::function<void()> block)
{
    if (t_open)
        t_open->m_blocks.push_back(std::move(block));
    else
        platform::dispatchGlobal(std::move(block));
}

} // namespace platform
