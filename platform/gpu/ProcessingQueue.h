#pragma once
// The processing queue: one serial queue (a thread of its own) that carries
// the OpenGL work of every context of the GPU filter package. Contexts are
// made and made current only there.

#include <functional>

class QThread;

namespace platform::gpu {

// Whether the calling thread is the processing queue.
bool isOnProcessingQueue();
// The queue's thread (contexts made elsewhere are handed to it).
QThread *processingQueueThread();

// Runs the block on the processing queue and waits for it; inline when the
// caller already runs on the queue (nested use does not deadlock).
void performOnProcessingQueueSync(const std::function<void()> &block);

// Queues the block on the processing queue and returns; inline when the
// caller already runs on the queue. False when the queue has stopped (the
// application object has gone): the block is dropped.
bool performOnProcessingQueueAsync(std::function<void()> block);

// Queues the block on the main thread's event loop and returns (also when
// called on the main thread). False when there is no application object:
// the block is dropped.
bool performOnMainQueueAsync(std::function<void()> block);

// Runs the block on the main thread and waits for it; inline on the main thread.
// Never call it from the processing queue while the main thread may wait on it.
void performOnMainQueueSync(const std::function<void()> &block);

} // namespace platform::gpu
