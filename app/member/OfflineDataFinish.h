#pragma once
// The finish handle a gate check hands to its block: call it once with
// whether fresh data was stored. Copies share one finish; only the first
// call counts. When the last copy goes away without having been called, the
// key is finished with NO, so a forgotten path never leaves the key running
// (and its waiters waiting) for ever. Any thread.

#include <QtCore/QString>

#include <functional>
#include <memory>

class OfflineDataFinish {
public:
    using Finish = std::function<void(bool success)>;

    // `finish` runs at most once: at the first call, or with NO when the
    // last copy is destroyed uncalled.
    explicit OfflineDataFinish(Finish finish);

    void operator()(bool success) const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};
