#pragma once
// The base of the application delegate for notices: keeps the push token
// ("RemoteToken"), hands it, the launch notice, notices that arrive while the
// application runs and notices the user activates to the notice client, and
// turns the client's events into calls of overridable hooks.
//
// Linux has no push service: the platform callbacks below are called by
// whatever delivers notices (tests drive them); registering with the
// platform does nothing.
//
// Events never start programs a notice names: the store page ("openappstore",
// event 2) and the rating page ("rateus", event 3) are the https user
// defaults "appStorePageURL" and "appRatePageURL" (empty: nothing opens).

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

class OVNotificationCenter;

class RemoteAppDelegate : public QObject {
    Q_OBJECT
public:
    static const QString kLaunchNotificationKey;   // "NSApplicationLaunchUserNotificationKey"
    static const QString kRemoteNotificationKey;   // the launch option holding a notice
    static const QString kStorePageKey;            // "appStorePageURL"
    static const QString kRatePageKey;             // "appRatePageURL"

    // Works with `client` (the process-wide client when null).
    explicit RemoteAppDelegate(OVNotificationCenter *client = nullptr, QObject *parent = nullptr);

    OVNotificationCenter &client() const { return *m_client; }

    QString deviceTokenString() const { return m_deviceTokenString; }
    // Also stores the token under "RemoteToken".
    void setDeviceTokenString(const QString &token);
    QString accessToken() const { return m_accessToken; }
    void setAccessToken(const QString &token) { m_accessToken = token; }
    QString UUID() const { return m_uuid; }
    void setUUID(const QString &uuid) { m_uuid = uuid; }
    QVariantList userTimeRecords() const;
    void setUserTimeRecords(const QVariantList &records);
    virtual bool autoStartRemote() const { return false; }
    static QString parseApplicationID() { return QString(); }
    static QString parseClientKey() { return QString(); }
    static void registerRemoteNotification() {}

    // Platform callbacks.
    void applicationDidFinishLaunching(const QVariantMap &launchInfo);
    void applicationDidFinishLaunchingWithOptions(const QVariantMap &options);
    void applicationDidBecomeActive();
    void didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray &token);
    void didReceiveRemoteNotification(const QVariantMap &notice);
    bool shouldPresentNotification() const { return true; }
    // `activationType` 0 is "none" (no click): nothing changes.
    void didActivateNotification(const QVariantMap &userInfo, int activationType);

    // Hooks.
    // The application's reaction to a notice event. The base opens the store
    // page for event 2 and the rating page for event 3.
    virtual void customEvent(const QVariantMap &notice, int directType, int operateType);
    // Opens the store page setting (the identifier never chooses a program).
    virtual void openAppInItunsStoreWithAppID(const QString &appID);
    virtual void customEvent(const QString &event, int type);
    // Numbers the event with the base's table and calls customEvent(event, type).
    void customEvent(const QString &event);
    // Reads the raw top-level "a" and "p".
    void openWithParam(const QVariantMap &notice);

protected:
    // QObject's event hook of the same name stays reachable beside the
    // notice hooks above.
    using QObject::customEvent;

    // Opens the https page a user default names; false when it names none.
    static bool openPageSetting(const QString &key);

private:
    void restoreToken();
    void forwardEventsTo(bool newHandler);

    OVNotificationCenter *m_client;
    QString m_deviceTokenString;
    QString m_accessToken;
    QString m_uuid;
};
