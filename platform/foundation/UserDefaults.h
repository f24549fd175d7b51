#pragma once
// User defaults over QSettings, keyed by the editor's own key names
// ("lastOpenProject", "PanelParameter", ...), stored under
// $XDG_CONFIG_HOME/Quiblet. Main thread only. Every write and removal posts
// kDidChangeNotification on the default notification centre (no object).

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <memory>

class QSettings;

namespace platform {

class UserDefaults {
public:
    // "NSUserDefaultsDidChangeNotification".
    static const QString kDidChangeNotification;

    static UserDefaults &standard();

    QVariant objectForKey(const QString &key) const;
    QString stringForKey(const QString &key) const;
    bool boolForKey(const QString &key) const;
    qint64 integerForKey(const QString &key) const;
    double doubleForKey(const QString &key) const;

    // A registered default answers when the key has no stored value.
    void registerDefault(const QString &key, const QVariant &value);
    void setObject(const QString &key, const QVariant &value);
    void removeObjectForKey(const QString &key);
    void synchronize();

    // Re-reads the settings file from the current configuration folder;
    // tests call it after pointing $XDG_CONFIG_HOME elsewhere.
    void reload();

    ~UserDefaults();

private:
    UserDefaults();
    std::unique_ptr<QSettings> m_settings;
    QVariantMap m_registered;
};

} // namespace platform
