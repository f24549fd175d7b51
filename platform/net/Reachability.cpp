/*
 * Answers from the replacement function when one is set, and otherwise from Qt's network
 * information.
 */
#include "platform/net/Reachability.h"

namespace platform::net {
namespace {

std::function<bool()> &probe()
{
    static std::function<bool()> current;
    return current;
}

bool systemAnswer()
{
    // Loading is tried once per process and its result kept; after a failure there is no
    // information object, so systemAnswer() goes on reporting reachable.
    static const bool loaded = QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    QNetworkInformation *information = loaded ? QNetworkInformation::instance() : nullptr;
    return !information || Reachability::isReachableState(information->reachability());
}

} // namespace

bool Reachability::isReachableState(QNetworkInformation::Reachability state)
{
    return state != QNetworkInformation::Reachability::Disconnected;
}

bool Reachability::isReachable() { return probe() ? probe()() : systemAnswer(); }

void Reachability::setProbe(std::function<bool()> replacement) { probe() = std::move(replacement); }

} // namespace platform::net
