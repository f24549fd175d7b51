/*
 * Takes a snapshot of the user defaults as a plain value, so a default changed later shows up only
 * in the next call of current(). Hosts are stored as written, and urlOn completes them when a URL
 * is built.
 */
#include "app/member/MemberSettings.h"

#include "platform/foundation/UserDefaults.h"

namespace {

QString setting(const char *key, const QString &fallback = {})
{
    // A default stored as empty text counts as missing and gets the fallback too.
    const QString value = platform::UserDefaults::standard().stringForKey(QLatin1String(key));
    return value.isEmpty() ? fallback : value;
}

} // namespace

MemberSettings MemberSettings::current()
{
    MemberSettings settings;
    settings.memberHost = setting("MemberServiceHost");
    settings.dataCenterHost = setting("DataCenterHost");
    settings.clientID = setting("MemberClientID");
    settings.clientSecret = setting("MemberClientSecret");
    settings.facebookID = setting("FacebookAppID");
    settings.appID = setting("MemberAppID");
    settings.bucketName = setting("MemberBucketName", QStringLiteral("quibletvideo"));
    settings.keychainKey = setting("memberKeychainKey");
    settings.bundleIdentifier = setting("bundleIdentifier");
    settings.facebookPermissions = setting("FacebookPermissions", QStringLiteral("email,public_profile"));
    settings.facebookAuthorizeURL = setting("FacebookAuthorizeURL");
    settings.facebookGraphURL = setting("FacebookGraphURL");
    settings.signUpHost = setting("SignUpServiceHost");
    settings.converterHost = setting("ConverterServiceHost");
    settings.cloudPlatform = setting("CloudPlatformName", QStringLiteral("Mac"));
    return settings;
}

QString MemberSettings::urlOn(const QString &host, const QString &path)
{
    if (host.isEmpty()) return {};
    // An explicit scheme is kept. All trailing slashes are cut, so the path must bring its own
    // leading one: "members.example//" with "/user_info" ends in "members.example/user_info" after
    // the added https scheme.
    QString base = host.contains(QLatin1String("://")) ? host : QStringLiteral("https://") + host;
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    return base + path;
}
