/*
 * Answers settings from two layers: values stored in an INI file through QSettings, then defaults
 * registered in memory. Writes go to the stored layer alone and then post the change notification,
 * even when the new value equals the old. Typed getters convert whatever the lookup gives, so an
 * unknown key reads as empty, false or zero.
 */
#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StandardFolders.h"

#include <QtCore/QSettings>

namespace platform {

const QString UserDefaults::kDidChangeNotification = QStringLiteral("NSUserDefaultsDidChangeNotification");

UserDefaults &UserDefaults::standard()
{
    static UserDefaults defaults;
    return defaults;
}

UserDefaults::UserDefaults() { reload(); }
UserDefaults::~UserDefaults() = default;

// The path is worked out anew, so a changed configuration folder takes effect here. The old
// QSettings is destroyed, which saves its pending changes to its own file; registered defaults
// stay.
void UserDefaults::reload()
{
    const QString path = StandardFolders::configDirectory() + QStringLiteral("/Quiblet.conf");
    m_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
}

QVariant UserDefaults::objectForKey(const QString &key) const
{
    // An invalid QVariant means that the key is not stored. A stored false, 0 or empty string is
    // valid and hides the default.
    const QVariant value = m_settings->value(key);
    return value.isValid() ? value : m_registered.value(key);
}

QString UserDefaults::stringForKey(const QString &key) const { return objectForKey(key).toString(); }
bool UserDefaults::boolForKey(const QString &key) const { return objectForKey(key).toBool(); }
qint64 UserDefaults::integerForKey(const QString &key) const { return objectForKey(key).toLongLong(); }
double UserDefaults::doubleForKey(const QString &key) const { return objectForKey(key).toDouble(); }

void UserDefaults::registerDefault(const QString &key, const QVariant &value) { m_registered.insert(key, value); }

void UserDefaults::setObject(const QString &key, const QVariant &value)
{
    // Setting an invalid value removes the key, which lets the registered default show again; the
    // removal posts the notification.
    if (!value.isValid()) {
        removeObjectForKey(key);
        return;
    }
    m_settings->setValue(key, value);
    NotificationCenter::defaultCenter().postNotification(kDidChangeNotification);
}

void UserDefaults::removeObjectForKey(const QString &key)
{
    m_settings->remove(key);
    NotificationCenter::defaultCenter().postNotification(kDidChangeNotification);
}
void UserDefaults::synchronize() { m_settings->sync(); }

} // namespace platform
