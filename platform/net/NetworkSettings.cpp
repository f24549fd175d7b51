#include "platform/net/NetworkSettings.h"

#include "platform/foundation/UserDefaults.h"

#include <algorithm>
#include <cmath>

namespace platform::net {
namespace {

const QString kCAFileKey = QStringLiteral("networkCAFile");
const QString kQueryTimeoutKey = QStringLiteral("networkQueryRequestTimeout");
const QString kRequestTimeoutKey = QStringLiteral("networkRequestTimeout");

// A stored number of seconds; anything unusable (absent, not a number, not
// positive) gives the default, so no request is ever unbounded.
int milliseconds(const UserDefaults &defaults, const QString &key, int fallbackMs)
{
    bool ok = false;
    const double seconds = defaults.objectForKey(key).toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds <= 0) return fallbackMs;
    return static_cast<int>(std::min(seconds * 1000.0, 24.0 * 3600 * 1000));
}

} // namespace

NetworkSettings NetworkSettings::current()
{
    const UserDefaults &defaults = UserDefaults::standard();
    NetworkSettings settings;
    settings.caFile = defaults.stringForKey(kCAFileKey);
    settings.queryRequestTimeoutMs = milliseconds(defaults, kQueryTimeoutKey, settings.queryRequestTimeoutMs);
    settings.requestTimeoutMs = milliseconds(defaults, kRequestTimeoutKey, settings.requestTimeoutMs);
    return settings;
}

} // namespace platform::net
