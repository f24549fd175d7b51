/*
 * Lays the stored user defaults over the initial values of the settings, field by field, so one
 * unusable entry leaves the others in force. The endpoint must be a bare address because S3Client
 * takes only scheme, host and port from it.
 */
#include "platform/net/S3ClientSettings.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/net/NetworkSettings.h"

#include <QtCore/QUrl>

namespace platform::net {

namespace {

const QString kEndpointKey = QStringLiteral("cloudStorageEndpoint");
const QString kRegionKey = QStringLiteral("cloudStorageRegion");
const QString kPathStyleKey = QStringLiteral("cloudStoragePathStyle");
const QString kConnectTimeoutKey = QStringLiteral("cloudStorageConnectTimeout");
const QString kStallTimeoutKey = QStringLiteral("cloudStorageStallTimeout");

// An http or https URL with a host and nothing after it but a "/".
bool isEndpoint(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))
        && !url.host().isEmpty() && url.userInfo().isEmpty() && (url.path().isEmpty() || url.path() == QLatin1String("/"))
        && !url.hasQuery() && !url.hasFragment();
}

} // namespace

S3ClientSettings S3ClientSettings::current()
{
    const UserDefaults &defaults = UserDefaults::standard();
    S3ClientSettings settings;
    const QString endpoint = defaults.stringForKey(kEndpointKey);
    if (isEndpoint(endpoint)) settings.endpoint = endpoint.endsWith(QLatin1Char('/')) ? endpoint.chopped(1) : endpoint;
    const QString region = defaults.stringForKey(kRegionKey);
    if (!region.isEmpty()) settings.region = region;
    // Checked for presence first, so that an absent key does not count as a stored false.
    if (defaults.objectForKey(kPathStyleKey).isValid()) settings.pathStyle = defaults.boolForKey(kPathStyleKey);
    settings.connectTimeoutMs = NetworkSettings::millisecondsForKey(kConnectTimeoutKey, settings.connectTimeoutMs);
    settings.stallTimeoutMs = NetworkSettings::millisecondsForKey(kStallTimeoutKey, settings.stallTimeoutMs);
    settings.caFile = NetworkSettings::current().caFile;
    return settings;
}

} // namespace platform::net
