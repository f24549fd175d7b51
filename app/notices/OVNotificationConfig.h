#pragma once
// What the host tells the notice client about the application: its bundle
// identifier, sent to the notice service as the application identifier.

#include <QtCore/QString>

class OVNotificationConfig {
public:
    // A configuration holding the identifier; a null identifier also logs a
    // reminder that the client must be configured.
    static OVNotificationConfig configWithappBundleID(const QString &appBundleID);

    QString appBundleID() const { return m_appBundleID; }
    void setAppBundleID(const QString &appBundleID) { m_appBundleID = appBundleID; }

private:
    QString m_appBundleID;
};
