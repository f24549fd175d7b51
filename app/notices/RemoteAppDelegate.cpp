/*
 * Relays platform callbacks to the notice client and routes the client's events back into
 * overridable hooks. Launch and activation restore the stored push token; a launch then hands a
 * non-empty token to the client before any launch notice, and installs an event handler before
 * passing that notice on. Events come back through that handler to the three-argument hook, while
 * openWithParam works straight from a notice's raw fields without the client. The token is held
 * both in memory and in the user defaults, and its setter writes both.
 */
#include "app/notices/RemoteAppDelegate.h"

#include "app/notices/NoticeAddress.h"
#include "app/notices/NoticeEvents.h"
#include "app/notices/OVNotificationCenter.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/UserDefaults.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>

const QString RemoteAppDelegate::kLaunchNotificationKey = QStringLiteral("NSApplicationLaunchUserNotificationKey");
const QString RemoteAppDelegate::kRemoteNotificationKey = QStringLiteral("UIApplicationLaunchOptionsRemoteNotificationKey");
const QString RemoteAppDelegate::kStorePageKey = QStringLiteral("appStorePageURL");
const QString RemoteAppDelegate::kRatePageKey = QStringLiteral("appRatePageURL");

namespace {
const QString kRemoteTokenKey = QStringLiteral("RemoteToken");
const QString kUserTimeRecordsKey = QStringLiteral("UserTimeRecords");

platform::UserDefaults &defaults() { return platform::UserDefaults::standard(); }
} // namespace

RemoteAppDelegate::RemoteAppDelegate(OVNotificationCenter *client, QObject *parent)
    : QObject(parent), m_client(client ? client : &OVNotificationCenter::defaultCenter())
{
}

void RemoteAppDelegate::setDeviceTokenString(const QString &token)
{
    m_deviceTokenString = token;
    defaults().setObject(kRemoteTokenKey, token);
    defaults().synchronize();
}

QVariantList RemoteAppDelegate::userTimeRecords() const { return defaults().objectForKey(kUserTimeRecordsKey).toList(); }

void RemoteAppDelegate::setUserTimeRecords(const QVariantList &records)
{
    defaults().setObject(kUserTimeRecordsKey, records);
    defaults().synchronize();
}

void RemoteAppDelegate::restoreToken()
{
    // The defaults are read only while no token is in memory, so a later activation keeps a newer
    // one. A token set to an empty, non-null string counts as set and is not replaced.
    if (m_deviceTokenString.isNull()) {
        const QVariant saved = defaults().objectForKey(kRemoteTokenKey);
        if (saved.isValid()) m_deviceTokenString = saved.toString();
    }
    if (autoStartRemote()) registerRemoteNotification();
}

void RemoteAppDelegate::forwardEventsTo(bool newHandler)
{
    // The client keeps this closure and may outlive the delegate, as the process-wide one can; the
    // guarded pointer turns null when the delegate is destroyed, and late events are then dropped.
    QPointer<RemoteAppDelegate> self(this);
    auto forward = [self](const QVariantMap &notice, int directType, int operateType) {
        if (self) self->customEvent(notice, directType, operateType);
    };
    // Each setter replaces the handler its slot held, so with two delegates on one client the last
    // to forward into a slot receives its events.
    if (newHandler) m_client->setDirectOpenNewNotificationHander(forward);
    else m_client->setDirectOpenNotificationHander(forward);
}

void RemoteAppDelegate::applicationDidFinishLaunching(const QVariantMap &launchInfo)
{
    restoreToken();
    if (!m_deviceTokenString.isEmpty()) m_client->setDeviceToken(m_deviceTokenString);
    const QVariant launchNotice = launchInfo.value(kLaunchNotificationKey);
    if (launchNotice.isValid()) {
        forwardEventsTo(false);
        m_client->handleRemoteNotification(launchNotice.toMap());
    }
}

void RemoteAppDelegate::applicationDidFinishLaunchingWithOptions(const QVariantMap &options)
{
    restoreToken();
    if (!m_deviceTokenString.isEmpty()) m_client->setDeviceToken(m_deviceTokenString);
    const QVariant notice = options.value(kRemoteNotificationKey);
    if (!notice.isValid()) return;
    forwardEventsTo(true);
    m_client->handleRemoteNotification(notice.toMap(), true);
}

void RemoteAppDelegate::applicationDidBecomeActive() { restoreToken(); }

void RemoteAppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray &token)
{
    // Lowercase hex, two digits a byte: the bytes 0A FF become "0aff". The setter runs first, so
    // the client gets the same text that the next launch restores.
    setDeviceTokenString(QString::fromLatin1(token.toHex()));
    m_client->setDeviceToken(m_deviceTokenString);
}

void RemoteAppDelegate::didReceiveRemoteNotification(const QVariantMap &notice)
{
    m_client->reloadWithForegroundRemoteNotification(notice);
}

void RemoteAppDelegate::didActivateNotification(const QVariantMap &userInfo, int activationType)
{
    if (activationType == 0) return;
    forwardEventsTo(true);
    m_client->handleRemoteNotification(userInfo, true);
}

bool RemoteAppDelegate::openPageSetting(const QString &key)
{
    const QString page = defaults().stringForKey(key);
    // Only an https page: a setting cannot hand a file or a program scheme on.
    if (!page.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) return false;
    return NoticeAddress::open(page);
}

void RemoteAppDelegate::customEvent(const QVariantMap &, int directType, int)
{
    if (directType == NoticeEvents::kOpenAppStore) openPageSetting(kStorePageKey);
    else if (directType == NoticeEvents::kRateUs) openPageSetting(kRatePageKey);
}

void RemoteAppDelegate::openAppInItunsStoreWithAppID(const QString &) { openPageSetting(kStorePageKey); }

// The base ignores named events, so "rateus" arriving through openWithParam opens no page unless a
// subclass overrides this; the rating page belongs to the three-argument hook.
void RemoteAppDelegate::customEvent(const QString &, int) {}

void RemoteAppDelegate::customEvent(const QString &event) { customEvent(event, NoticeEvents::baseNumber(event)); }

void RemoteAppDelegate::openWithParam(const QVariantMap &notice)
{
    const QString action = notice.value(QStringLiteral("a")).toString();
    const QString parameter = notice.value(QStringLiteral("p")).toString();
    if (action == QLatin1String("openurl")) {
        NoticeAddress::open(parameter);
    } else if (action == QLatin1String("openappstore")) {
        // The parameter is captured by value, so the block does not depend on this call's locals;
        // the base hook ignores it and opens the configured page.
        platform::dispatchMain(this, [this, parameter] { openAppInItunsStoreWithAppID(parameter); });
    } else if (action == QLatin1String("openview")) {
        customEvent(parameter);
    } else if (action == QLatin1String("rateus") || action == QLatin1String("referral")) {
        customEvent(action);
    }
}
