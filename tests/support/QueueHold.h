#pragma once
// Holds the processing queue busy until released, so everything queued
// behind the hold (frames, passes, stills) waits too. A main thread that
// waits for the queue meanwhile would hang: the hold runs out after a long
// deadline instead, and release() reports that it did.

#include "platform/gpu/ProcessingQueue.h"

#include <QtCore/QSemaphore>

#include <atomic>
#include <memory>

namespace quiblet::test {

class QueueHold {
public:
    QueueHold()
    {
        platform::gpu::performOnProcessingQueueAsync([state = m_state] {
            state->started.release();
            state->timedOut = !state->release.tryAcquire(1, kDeadlineMs);
        });
        m_state->started.acquire();
    }
    ~QueueHold() { m_state->release.release(); }
    QueueHold(const QueueHold &) = delete;
    QueueHold &operator=(const QueueHold &) = delete;

    // Whether the hold ran out already: something waited for the queue.
    bool ranOut() const { return m_state->timedOut; }
    // Lets the queue run; true when nothing waited for it in between.
    bool release()
    {
        m_state->release.release();
        platform::gpu::performOnProcessingQueueSync([] {});
        return !m_state->timedOut;
    }

private:
    static constexpr int kDeadlineMs = 20000;
    struct State {
        QSemaphore started;
        QSemaphore release;
        std::atomic<bool> timedOut{false};
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace quiblet::test
