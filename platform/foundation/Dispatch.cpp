/*
 * Passes blocks to the main thread through Qt's event queue, or to background threads through the
 * global pool. Calls bound to a context object are dropped once it is destroyed, and without an
 * application object to fall back on, main-thread blocks are discarded.
 */
#include "platform/foundation/Dispatch.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtCore/QThread>

#include <algorithm>

namespace platform {

void dispatchMain(QObject *context, std::function<void()> block)
{
    // A queued call on the context runs in the context's (main) thread and
    // is dropped with it.
    QPointer<QObject> guard(context);
    QObject *receiver = context ? context : QCoreApplication::instance();
    if (!receiver) return;
    QMetaObject::invokeMethod(
        receiver,
        [guard, hadContext = context != nullptr, block = std::move(block)] {
            // A null guard alone is ambiguous; hadContext tells a destroyed context from a call
            // made without one.
            if (hadContext && !guard) return;
            block();
        },
        Qt::QueuedConnection);
}

void dispatchMainAfter(int milliseconds, QObject *context, std::function<void()> block)
{
    QObject *receiver = context ? context : QCoreApplication::instance();
    if (!receiver) return;
    QTimer::singleShot(milliseconds, receiver, std::move(block));
}

namespace detail {
// Queued even when called on the main thread, so the block never runs inside the caller.
void runOnMainThread(std::function<void()> block)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(block), Qt::QueuedConnection);
}
} // namespace detail

QThreadPool &picturePool()
{
    // Never deleted, since destroying a QThreadPool waits for its running tasks.
    static QThreadPool *pool = [] {
        auto *made = new QThreadPool;
        // Half the ideal thread count, held to 1 to 4: 1 core gives 1, 6 give 3, 16 give 4.
        made->setMaxThreadCount(std::clamp(QThread::idealThreadCount() / 2, 1, 4));
        made->setThreadPriority(QThread::LowPriority);
        return made;
    }();
    return *pool;
}

void dispatchGlobal(std::function<void()> block)
{
    QThreadPool::globalInstance()->start(std::move(block));
}

} // namespace platform
