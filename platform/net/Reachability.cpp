#include "platform/net/Reachability.h"

#include <QtNetwork/QNetworkInformation>

namespace platform::net {
namespace {

std::function<bool()> &probe()
{
    static std::function<bool()> current;
    return current;
}

bool systemAnswer()
{
    static const bool loaded = QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    QNetworkInformation *information = loaded ? QNetworkInformation::instance() : nullptr;
    return !information || information->reachability() != QNetworkInformation::Reachability::Disconnected;
}

} // namespace

bool Reachability::isReachable() { return probe() ? probe()() : systemAnswer(); }

void Reachability::setProbe(std::function<bool()> replacement) { probe() = std::move(replacement); }

} // namespace platform::net
