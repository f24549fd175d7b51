// How the system's network states count: only a definite "disconnected" is
// unreachable, so a machine without a network manager (Unknown) still sends.

#include "platform/net/Reachability.h"

#include <gtest/gtest.h>

using platform::net::Reachability;

TEST(Reachability, OnlyDisconnectedIsUnreachable)
{
    using State = QNetworkInformation::Reachability;
    struct Row {
        State state;
        bool reachable;
    };
    const Row rows[] = {
        {State::Unknown, true},
        {State::Disconnected, false},
        {State::Local, true},
        {State::Site, true},
        {State::Online, true},
    };
    for (const Row &row : rows) EXPECT_EQ(Reachability::isReachableState(row.state), row.reachable) << int(row.state);
}
