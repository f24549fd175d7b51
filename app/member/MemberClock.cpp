/*
 * Gives the time in seconds from a replaceable function or, when none is set, from the system
 * clock, so 1500 ms reads as 1.5.
 */
#include "app/member/MemberClock.h"

#include <QtCore/QDateTime>

namespace {

std::function<double()> &memberClock()
{
    static std::function<double()> instance;
    return instance;
}

} // namespace

double MemberClock::now()
{
    if (memberClock()) return memberClock()();
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

void MemberClock::set(std::function<double()> newClock) { memberClock() = std::move(newClock); }
