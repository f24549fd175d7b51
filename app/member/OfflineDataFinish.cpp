/*
 * Runs the finish callback at most once, from a call or from the destructor of the shared state,
 * whichever sets the atomic flag first.
 */
#include "app/member/OfflineDataFinish.h"

#include <atomic>

struct OfflineDataFinish::State {
    explicit State(Finish f) : finish(std::move(f)) {}
    ~State()
    {
        if (!done.exchange(true)) finish(false);
    }
    State(const State &) = delete;
    State &operator=(const State &) = delete;

    Finish finish;
    std::atomic<bool> done = false;
};

OfflineDataFinish::OfflineDataFinish(Finish finish)
    : m_state(std::make_shared<State>(std::move(finish)))
{
}

void OfflineDataFinish::operator()(bool success) const
{
    // The exchange lets just one of several racing callers see false.
    if (!m_state->done.exchange(true)) m_state->finish(success);
}
