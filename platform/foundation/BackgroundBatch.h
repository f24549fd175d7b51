#pragma once
// Background work started while a project is being filled, handed to the
// thread pool in a few tasks when the filling ends.
//
// Loading a project starts one picture load per picture source, and waking
// a pool thread for each costs the loading thread more than reading the
// whole record. While a batch is open on a thread, dispatch() from that
// thread collects the blocks; closing the outermost batch starts them in
// as many tasks as the pool has threads, each running its share in order.
// Without an open batch dispatch() starts the block at once.

#include "platform/foundation/Dispatch.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace platform {

class BackgroundBatch {
public:
    // Opens a batch on this thread; a batch opened inside another joins it.
    BackgroundBatch();
    // Starts the collected blocks when this is the outermost batch.
    ~BackgroundBatch();
    BackgroundBatch(const BackgroundBatch &) = delete;
    BackgroundBatch &operator=(const BackgroundBatch &) = delete;

    // Runs `block` on a background thread, with the open batch if any.
    static void dispatch(std::function<void()> block);

    // As platform::dispatchGlobalThenMain, through dispatch(): `work` in
    // the background, then `done(result)` on the main thread unless
    // `context` is gone by then.
    template <typename Work, typename Done>
    static void dispatchThenMain(QObject *context, Work work, Done done)
    {
        using Result = std::invoke_result_t<Work>;
        QPointer<QObject> guard(context);
        dispatch([guard, work = std::move(work), done = std::move(done)]() mutable {
            auto result = std::make_shared<Result>(work());
            platform::detail::runOnMainThread([guard, result, done = std::move(done)]() mutable {
                if (guard) done(std::move(*result));
            });
        });
    }

private:
    bool m_outermost = false;
    std::vector<std::function<void()>> m_blocks;
};

} // namespace platform
