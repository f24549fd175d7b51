#pragma once
// The member client's clock: seconds since 1970 with fraction. Token expiry
// and the shared freshness gate (ActivityControl::defaultActivityControl)
// read it. Tests put in their own; an empty function restores the system's.
// Any thread; set it before any member exists.

#include <functional>

class MemberClock {
public:
    MemberClock() = delete;
    static double now();
    static void set(std::function<double()> clock);
};
