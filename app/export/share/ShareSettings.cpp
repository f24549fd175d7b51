#include "app/export/share/ShareSettings.h"

#include "platform/foundation/UserDefaults.h"

namespace share {

QString setting(const QString &key)
{
    QString value = platform::UserDefaults::standard().stringForKey(key).trimmed();
    while (value.endsWith(QLatin1Char('/'))) value.chop(1);
    return value;
}

bool configured(const QStringList &keys)
{
    for (const QString &key : keys)
        if (setting(key).isEmpty()) return false;
    return true;
}

platform::Error notConfigured(const QString &site)
{
    return platform::Error{kErrorDomain, kNotConfigured,
                           {{QStringLiteral("message"),
                             QStringLiteral("Sharing to %1 is not configured on this computer.").arg(site)}}};
}

} // namespace share
