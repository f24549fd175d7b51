#pragma once
// Whether the network can be reached, as the system's network information
// says. Only a definite "disconnected" counts as unreachable: without a
// backend (no network manager, as on build machines) or with an unknown
// state the answer is reachable, and a real outage ends in the request's
// own bounded transport error. Main thread only.

#include <QtNetwork/QNetworkInformation>

#include <functional>

namespace platform::net {

class Reachability {
public:
    Reachability() = delete;

    static bool isReachable();
    // How a state the system reports is counted: all but Disconnected reach.
    static bool isReachableState(QNetworkInformation::Reachability state);

    // Replaces the system's answer (tests); an empty function restores it.
    static void setProbe(std::function<bool()> probe);
};

} // namespace platform::net
