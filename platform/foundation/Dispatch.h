#pragma once
// The main queue and the global background queues.
//
// Every block that runs later carries a context object: when the context is
// destroyed first, the block is dropped. Background blocks run on
// QThreadPool::globalInstance() and must not touch the model or views;
// they hand results back with dispatchMain.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>

#include <functional>
#include <memory>
#include <type_traits>

namespace platform {

// Runs `block` on the main thread soon (never inside the caller).
void dispatchMain(QObject *context, std::function<void()> block);

// Runs `block` on the main thread after `milliseconds`.
void dispatchMainAfter(int milliseconds, QObject *context, std::function<void()> block);

// Runs `block` on a background thread.
void dispatchGlobal(std::function<void()> block);

// The threads that decode pictures for the interface (icons, stills, GIF
// frames): a few, below the interface's priority, apart from the global
// pool, whose threads Qt's own smooth scaling and format conversion borrow
// while the main thread waits for them (a painting main thread would
// otherwise wait behind every queued decode).
QThreadPool &picturePool();

namespace detail {
// Queues `block` on the application's (main) thread.
void runOnMainThread(std::function<void()> block);
} // namespace detail

// Runs `work` on a background thread, then `done(result)` on the main thread
// unless `context` is gone by then.
template <typename Work, typename Done>
void dispatchOnPoolThenMain(QThreadPool &pool, QObject *context, Work work, Done done)
{
    using Result = std::invoke_result_t<Work>;
    QPointer<QObject> guard(context);
    pool.start([guard, work = std::move(work), done = std::move(done)]() mutable {
        auto result = std::make_shared<Result>(work());
        detail::runOnMainThread([guard, result, done = std::move(done)]() mutable {
            if (guard) done(std::move(*result));
        });
    });
}

template <typename Work, typename Done>
void dispatchGlobalThenMain(QObject *context, Work work, Done done)
{
    dispatchOnPoolThenMain(*QThreadPool::globalInstance(), context, std::move(work), std::move(done));
}

// The same on the picture threads.
template <typename Work, typename Done>
void dispatchPictureThenMain(QObject *context, Work work, Done done)
{
    dispatchOnPoolThenMain(picturePool(), context, std::move(work), std::move(done));
}

} // namespace platform
