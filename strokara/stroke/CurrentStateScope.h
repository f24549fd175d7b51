#pragma once
// Makes a module's working state current for the lifetime of the scope and
// puts the previous one back at its end, so scopes nest. `State` offers
// `static State *makeCurrent(State *)`, which installs its argument (null
// for the module's default state) and returns the state it replaced.
//
// Main thread only, like the states it switches.

namespace strokara {

template <typename State>
class CurrentStateScope {
public:
    explicit CurrentStateScope(State &state) : m_previous(State::makeCurrent(&state)) {}
    ~CurrentStateScope() { State::makeCurrent(m_previous); }
    CurrentStateScope(const CurrentStateScope &) = delete;
    CurrentStateScope &operator=(const CurrentStateScope &) = delete;

private:
    State *m_previous;
};

} // namespace strokara
