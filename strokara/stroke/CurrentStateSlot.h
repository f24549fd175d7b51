#pragma once
// Where a module keeps its current working state: the one installed last,
// else its own default state. A module's state type keeps one slot in its
// source file and serves `current()` and `makeCurrent()` from it (see
// CurrentStateScope).
//
// Main thread only.

#include <utility>

namespace strokara {

template <typename State>
class CurrentStateSlot {
public:
    State &current() { return m_installed ? *m_installed : m_default; }
    // Installs `state` (null: the default state); returns the one it replaced.
    State *install(State *state) { return std::exchange(m_installed, state); }

private:
    State m_default;
    State *m_installed = nullptr;
};

} // namespace strokara
