/*
 * Runs blocks on one worker thread or on the main thread by posting them to an object that lives
 * there. The worker, its event loop and its receiver are made together on first use and shared by
 * all callers. The synchronous calls and the worker's asynchronous call run the block inline when
 * already on the target thread.
 */
#include "platform/gpu/ProcessingQueue.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QThread>

#include <atomic>

namespace platform::gpu {
namespace {

// The queue lives as long as the process; it stops when the application
// object goes, after which GPU work has nowhere to run and is dropped.
struct Queue {
    QThread *thread = nullptr;
    QObject *receiver = nullptr;
    // Raised by the stopping thread and read by whichever threads post work, hence atomic.
    std::atomic<bool> stopped{false};
};

void stopQueue();

Queue &queue()
{
    // A function-local static is initialised once even when several threads arrive together.
    static Queue *instance = [] {
        auto *created = new Queue;
        created->thread = new QThread;
        created->thread->setObjectName(QStringLiteral("quiblet.gpu.processing"));
        created->receiver = new QObject;
        // A queued call runs in the thread its receiver lives in, so this move is what sends
        // blocks to the worker.
        created->receiver->moveToThread(created->thread);
        created->thread->start();
        if (QCoreApplication::instance()) qAddPostRoutine(stopQueue);
        return created;
    }();
    return *instance;
}

void stopQueue()
{
    Queue &stopping = queue();
    // Raised before the loop is told to quit, so callers that see it drop their block instead of
    // posting it.
    stopping.stopped = true;
    stopping.thread->quit();
    stopping.thread->wait();
}

} // namespace

bool isOnProcessingQueue() { return QThread::currentThread() == queue().thread; }

QThread *processingQueueThread() { return queue().thread; }

void performOnProcessingQueueSync(const std::function<void()> &block)
{
    Queue &target = queue();
    if (QThread::currentThread() == target.thread) {
        block();
        return;
    }
    // The block is skipped without notice, so anything it was to fill in keeps its former value.
    if (target.stopped) return;
    // Capturing by reference is enough because the caller stays blocked until the block has run.
    QMetaObject::invokeMethod(target.receiver, [&block] { block(); }, Qt::BlockingQueuedConnection);
}

bool performOnProcessingQueueAsync(std::function<void()> block)
{
    Queue &target = queue();
    if (QThread::currentThread() == target.thread) {
        block();
        return true;
    }
    if (target.stopped) return false;
    QMetaObject::invokeMethod(target.receiver, std::move(block), Qt::QueuedConnection);
    return true;
}

bool performOnMainQueueAsync(std::function<void()> block)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) return false;
    QMetaObject::invokeMethod(app, std::move(block), Qt::QueuedConnection);
    return true;
}

void performOnMainQueueSync(const std::function<void()> &block)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        block();
        return;
    }
    QMetaObject::invokeMethod(app, [&block] { block(); }, Qt::BlockingQueuedConnection);
}

} // namespace platform::gpu
