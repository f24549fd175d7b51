/*
 * Builds a fresh set of network limits from the user defaults on each call, so a changed default
 * takes effect with the next caller that asks.
 */
#include "platform/net/NetworkSettings.h"

#include "platform/foundation/UserDefaults.h"

#include <algorithm>
#include <cmath>

namespace platform::net {
namespace {

const QString kCAFileKey = QStringLiteral("networkCAFile");
const QString kQueryTimeoutKey = QStringLiteral("networkQueryRequestTimeout");
const QString kRequestTimeoutKey = QStringLiteral("networkRequestTimeout");

} // namespace

int NetworkSettings::millisecondsForKey(const QString &key, int fallbackMs)
{
    bool ok = false;
    const double seconds = UserDefaults::standard().objectForKey(key).toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds <= 0) return fallbackMs;
    // The cap of 24 hours (86,400,000 ms) is applied while the value is still a double, so the
    // cast cannot overflow an int; 2.5 seconds gives 2500.
    return static_cast<int>(std::min(seconds * 1000.0, 24.0 * 3600 * 1000));
}

NetworkSettings NetworkSettings::current()
{
    NetworkSettings settings;
    settings.caFile = UserDefaults::standard().stringForKey(kCAFileKey);
    // The member's own initial value serves as the fallback.
    settings.queryRequestTimeoutMs = millisecondsForKey(kQueryTimeoutKey, settings.queryRequestTimeoutMs);
    settings.requestTimeoutMs = millisecondsForKey(kRequestTimeoutKey, settings.requestTimeoutMs);
    return settings;
}

} // namespace platform::net
