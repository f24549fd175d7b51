#pragma once
// The client of the notice service: registers the device, fetches, orders
// and caches the notice list with each notice's read flag, files delivered
// notices, marks opened ones read, reports them back and turns them into
// numbered events of the application. Main thread only; requests run on
// workers and complete on the main thread.
//
// Linux has no push service: no device token arrives unless the host sets
// one, notices come from the list fetch, and the notification permission is
// the user default "remoteNotificationsAllowed" (true by default). The
// service's bases are the user defaults "noticeServiceURL" (production) and
// "noticeServiceTestURL" (test). Nothing that identifies the device or the
// member is sent anywhere but https (or http to this machine).

#include "app/notices/NoticeDelays.h"
#include "app/notices/OVNotificationConfig.h"

#include "platform/foundation/Error.h"

#include <QtCore/QObject>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <functional>


class OVNotificationCenter : public QObject {
    Q_OBJECT
public:
    using NoticeHandler = std::function<void(const QVariantMap &notice, int directType, int operateType)>;
    using ReceiveHandler = std::function<void(const QVariantMap &notice, bool received)>;
    using ListHandler = std::function<void(const QVariantList &notices, const platform::Error &error)>;
    using RefreshHandler = std::function<void(const platform::Error &error)>;
    using MemberInfoHandler = std::function<void(OVNotificationCenter &center)>;
    using PermissionHandler = std::function<void(bool allowed)>;

    static const QString kDidUpdateNotification;   // "kNotificationCenterDidUpdateNotificationKey"
    static const QString kAllowedKey;              // "remoteNotificationsAllowed"
    static const QString kServiceURLKey;           // "noticeServiceURL"
    static const QString kServiceTestURLKey;       // "noticeServiceTestURL"
    static const QString kRefusedDomain;
    static constexpr int kRefusedInsecureAddress = 1;
    static constexpr quint64 kMaxRetries = 6;

    // The process-wide client, made on first use.
    static OVNotificationCenter &defaultCenter();
    explicit OVNotificationCenter(QObject *parent = nullptr);
    ~OVNotificationCenter() override;

    // The delays of every client (tests shorten them).
    static void setDelays(const NoticeDelays &delays);
    static NoticeDelays delays();

    // Identity.
    OVNotificationConfig config() const { return m_config; }
    void setConfig(const OVNotificationConfig &config) { m_config = config; }
    bool isTestModel() const { return m_testModel; }
    void setIsTestModel(bool testModel) { m_testModel = testModel; }
    // Keeps "access_token" and "uuid" of the member's records only; a
    // non-empty record registers the device again with its access token.
    void setMemberInfo(const QVariantMap &memberInfo);
    QVariantMap memberInfo() const { return m_memberInfo; }
    QString accessToken() const;
    QString UUID() const;
    // Member information refresh, launch time, registration, then the list.
    void setDeviceToken(const QString &deviceToken);
    QString deviceToken() const { return m_deviceToken; }
    void logout();
    quint64 reloadAllMessagesCount() const { return m_reloadAllMessagesCount; }
    static QString version() { return QStringLiteral("2.0.2"); }

    // Handlers (each may be empty).
    void setUpdateMemberInfoBlock(MemberInfoHandler handler) { m_updateMemberInfo = std::move(handler); }
    void setOpenNotificationHander(NoticeHandler handler) { m_open = std::move(handler); }
    void setNotificationConvertResultHander(NoticeHandler handler) { m_convertResult = std::move(handler); }
    void setDirectOpenNotificationHander(NoticeHandler handler) { m_directOpen = std::move(handler); }
    void setDirectOpenNewNotificationHander(NoticeHandler handler) { m_directOpenNew = std::move(handler); }
    void setReceiveNotificationHander(ReceiveHandler handler) { m_receive = std::move(handler); }
    void setNotificationRequestHander(ListHandler handler) { m_request = std::move(handler); }
    void setNotificationRefreshHander(RefreshHandler handler) { m_refresh = std::move(handler); }

    // The stored lists ("NotificationInfo.cache", "orvoNewsInfo.cache" in
    // the Caches folder; a missing or unreadable file is an empty list).
    QVariantList notifications() const;
    QVariantList orvoNews() const;
    void setNotifications(const QVariantList &notices);
    void setOrvoNews(const QVariantList &news);
    static QString notificationInfoCachePath();
    static QString orvoNewInfoCachePath();
    unsigned messageBadgeNumber() const;
    unsigned orvoNewsBadgeNumber() const;
    unsigned totleBadgeNumber() const { return messageBadgeNumber() + orvoNewsBadgeNumber(); }
    void updateOrvoNewsState(bool selected);
    bool didOrvoNewsDidRead() const;
    void fetchOrvoNewsWithHander(ListHandler handler);
    void updateNotification();

    // Permission and platform registration.
    bool autoStartRemote() const { return true; }
    bool didRegisterRemoteNotification() const;
    bool firstLaunchingRegisterRemoteNotification() const;
    bool didPromptUserToOpenRemoteNotification() const;
    void isAllowedNotification(const PermissionHandler &handler);
    void autoRegisterRemoteNotification();
    void registerRemoteNotification();
    void registerAPPRemoteNotification();
    void showEnablePushView();
    // Fetches the list once notifications are allowed (re-checked whenever
    // the user defaults change, never by polling).
    void reloadRemoteNotificationStatus();
    bool isAppFirstRun();

    // The service.
    QString baseURL() const;
    QString remoteAllMessageURL() const;
    QString registryInformationURL() const;
    QString remoteResponseURL() const;
    void registryUserInformation(const QString &accessToken, ListHandler handler = {});
    void reloadAllMessages();
    void fetchRemoteNotificationWithHander(const RefreshHandler &handler);
    void reloadNotificationType(const QVariantList &notices);

    // Incoming and opened notices.
    void handleRemoteNotification(const QVariantMap &notice);
    void handleRemoteNotification(const QVariantMap &notice, bool isForegroundDirectOpen);
    void reloadWithForegroundRemoteNotification(const QVariantMap &notice);
    void openRemoteNotification(const QVariantMap &notice);
    void directOpenRemoteNotification(const QVariantMap &notice);
    // The read report of `notice` to "/v1/response".
    void responseNotification(const QVariantMap &notice);

    // The action dispatch.
    void analysisOpenRemoteNotification(const QVariantMap &notice);
    void customEvent(const QString &event, const QVariantMap &notice);
    void customEvent(const QString &event, int type, const QVariantMap &notice);

    // Times (seconds since 1970).
    void saveAppLaunchingDate();
    void saveReceiveNotificationDate();
    QVariantList appLaunchingTimeDate() const;
    void setAppLaunchingTimeDate(const QVariantList &times);
    QVariantList userReceiveNotificationDate() const;
    void setReceiveNotificationDate(const QVariantList &times);

    // The system time zone changed: register again.
    void systemTimeZoneDidChanged();

protected:
    // QObject's event hook of the same name stays reachable beside the
    // action dispatch's.
    using QObject::customEvent;

private:
    void fetchList(bool retryErrors, bool reportTransport);
    void finishFetch(const QByteArray &reply, const platform::Error &error, bool retryErrors, bool reportTransport);
    void send(const QString &url, const QByteArray &body, std::function<void(const platform::Error &)> done);
    void fileIncoming(const QVariantMap &notice, QVariantList notices);
    void watchTimeZone();
    void later(int milliseconds, std::function<void()> block);

    OVNotificationConfig m_config;
    bool m_testModel = false;
    QVariantMap m_memberInfo;
    QString m_deviceToken;
    quint64 m_reloadAllMessagesCount = 1;
    bool m_waitingForPermission = false;

    MemberInfoHandler m_updateMemberInfo;
    NoticeHandler m_open;
    NoticeHandler m_convertResult;
    NoticeHandler m_directOpen;
    NoticeHandler m_directOpenNew;
    ReceiveHandler m_receive;
    ListHandler m_request;
    RefreshHandler m_refresh;
};
