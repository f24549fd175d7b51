/*
 * Reads the share sites' settings from the user defaults as trimmed text, which the presence and
 * size checks build on, and supplies MIME types and the "not configured" error.
 */
#include "app/export/share/ShareSettings.h"

#include "platform/foundation/UserDefaults.h"

#include <QtCore/QFileInfo>
#include <QtCore/QMimeDatabase>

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

qint64 sizeSetting(const QString &key, qint64 fallback)
{
    bool ok = false;
    const qint64 value = setting(key).toLongLong(&ok);
    // "0", "-5", "4MB" and a number too large for 64 bits give the fallback.
    return ok && value > 0 ? value : fallback;
}

QString mimeTypeForFileName(const QString &fileName, const QString &fallback)
{
    // Takes what follows the last dot, so "a.tar.gz" is looked up as "x.gz".
    const QString suffix = QFileInfo(fileName).suffix();
    if (suffix.isEmpty()) return fallback;
    // Only the extension decides (the file's bytes are not read).
    const QList<QMimeType> types = QMimeDatabase().mimeTypesForFileName(QStringLiteral("x.") + suffix);
    for (const QMimeType &type : types)
        if (type.isValid() && !type.isDefault()) return type.name();
    return fallback;
}

platform::Error notConfigured(const QString &site)
{
    return platform::Error{kErrorDomain, kNotConfigured,
                           {{QStringLiteral("message"),
                             QStringLiteral("Sharing to %1 is not configured on this computer.").arg(site)}}};
}

} // namespace share
