/*
 * Keeps a notice list on disk, refreshes it from the notice service, registers the device there
 * and passes incoming notices to the owner's callbacks. The list file is the only copy: each
 * operation reads it, changes the list and writes it back through setNotifications, which posts
 * the update notification. The permission setting runs through everything, since
 * isAllowedNotification both answers the question and triggers a new registration when the setting
 * has changed. A device token starts the usual chain of registration, list fetch, ordering and
 * callbacks. Delayed work and replies come back through the dispatch helpers.
 */
#include "app/notices/OVNotificationCenter.h"

#include "app/member/RequestServer.h"
#include "app/notices/DeviceRegistration.h"
#include "app/notices/LaunchTimes.h"
#include "app/notices/NoticeAddress.h"
#include "app/notices/NoticeEvents.h"
#include "app/notices/NoticeList.h"
#include "app/notices/RemoteNotification.h"
#include "app/notices/TimeZoneWatch.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/NullFilter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/StandardFolders.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/HttpClient.h"
#include "platform/net/NetworkSettings.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QMutex>

const QString OVNotificationCenter::kDidUpdateNotification = QStringLiteral("kNotificationCenterDidUpdateNotificationKey");
const QString OVNotificationCenter::kAllowedKey = QStringLiteral("remoteNotificationsAllowed");
const QString OVNotificationCenter::kServiceURLKey = QStringLiteral("noticeServiceURL");
const QString OVNotificationCenter::kServiceTestURLKey = QStringLiteral("noticeServiceTestURL");
const QString OVNotificationCenter::kRefusedDomain = QStringLiteral("OVNotificationCenter");

namespace {

const QString kDidRegisterKey = QStringLiteral("didRegisterRemoteNotification");
const QString kFirstLaunchingKey = QStringLiteral("FirstLaunchingRegisterRemoteNotification");
const QString kPromptKey = QStringLiteral("PromptUserToOpenRemoteNotificationKey");
const QString kLastRunVersionKey = QStringLiteral("last_run_version_key");
const QString kSavedStateKey = QStringLiteral("savedNotificationState");
const QString kLaunchTimesKey = QStringLiteral("kAppLaunchingTimeDate");
const QString kReceiveTimesKey = QStringLiteral("kReceiveNotificationDate");
const QString kNewsSeenKey = QStringLiteral("OrvoNewsViewDidSelected");
const QString kNoticeCache = QStringLiteral("NotificationInfo.cache");
const QString kNewsCache = QStringLiteral("orvoNewsInfo.cache");
const QString kPing = QStringLiteral("ping");
const QString kConvertResult = QStringLiteral("convert_result");
const QString kLocalTime = QStringLiteral("/etc/localtime");

// Shared by the whole process and read when a block is scheduled, so setDelays does not move
// blocks already waiting.
NoticeDelays g_delays;

platform::UserDefaults &defaults() { return platform::UserDefaults::standard(); }

void store(const QString &key, const QVariant &value)
{
    defaults().setObject(key, value);
    defaults().synchronize();
}

// Rounds to the nearest second: 1700000000.6 becomes 1700000001, so the result can be up to half a
// second ahead of the clock.
qint64 nowSeconds() { return qRound64(QDateTime::currentMSecsSinceEpoch() / 1000.0); }

// Times as numbers, whatever form the settings file kept them in.
QVariantList numbers(const QVariant &value)
{
    QVariantList result;
    // An entry that cannot be read as a number becomes 0, so the result has as many entries as the
    // stored list.
    for (const QVariant &entry : value.toList()) result.append(entry.toLongLong());
    return result;
}

QVariantList readList(const QString &path)
{
    const QVariant value = platform::PropertyList::readFile(path);
    // Anything but a list at the top of the file counts as an empty list, so callers need no error
    // path.
    return value.typeId() == QMetaType::QVariantList ? value.toList() : QVariantList();
}

void writeList(const QString &path, const QVariantList &list)
{
    // The folder may not exist yet, and writing the file needs it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    platform::PropertyList::writeFile(path, list);
}

// Notices with these two actions are acted on at once and not inserted into the stored list; the
// handlers below test for them before filing.
bool isPingOrConvert(const QVariantMap &notice)
{
    const QString action = RemoteNotification::remoteAction(notice);
    return action == kPing || action == kConvertResult;
}

platform::Error refusedAddress()
{
    return {OVNotificationCenter::kRefusedDomain, OVNotificationCenter::kRefusedInsecureAddress,
            {{QStringLiteral("message"), QStringLiteral("the notice service must be an https address")}}};
}

} // namespace

// Call this first when the application object exists: it becomes the parent, which deletes the
// center along with its other children. The static pointer is not reset after that, so the center
// must not be asked for later.
OVNotificationCenter &OVNotificationCenter::defaultCenter()
{
    static QMutex lock;
    const QMutexLocker locker(&lock);
    static OVNotificationCenter *center = new OVNotificationCenter(QCoreApplication::instance());
    return *center;
}

OVNotificationCenter::OVNotificationCenter(QObject *parent) : QObject(parent)
{
    // Without a stored choice notifications count as allowed. The default has to be registered
    // before the first read of the setting.
    defaults().registerDefault(kAllowedKey, true);
    watchTimeZone();
}

// The observer added while waiting for permission captures this object, so it must not outlive it.
OVNotificationCenter::~OVNotificationCenter() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

void OVNotificationCenter::setDelays(const NoticeDelays &delays) { g_delays = delays; }
NoticeDelays OVNotificationCenter::delays() { return g_delays; }

void OVNotificationCenter::later(int milliseconds, std::function<void()> block)
{
    platform::dispatchMainAfter(milliseconds, this, std::move(block));
}

// --- identity -------------------------------------------------------------

void OVNotificationCenter::setMemberInfo(const QVariantMap &memberInfo)
{
    // The member's records hold refresh tokens and passwords too; the client
    // needs two fields only.
    m_memberInfo.clear();
    for (const QString &key : {QStringLiteral("access_token"), QStringLiteral("uuid")}) {
        if (memberInfo.contains(key)) m_memberInfo.insert(key, memberInfo.value(key));
    }
    // An empty map clears the two fields without telling the service; logout() is the path that
    // also registers the empty token.
    if (!memberInfo.isEmpty()) registryUserInformation(accessToken());
}

QString OVNotificationCenter::accessToken() const { return m_memberInfo.value(QStringLiteral("access_token")).toString(); }
QString OVNotificationCenter::UUID() const { return m_memberInfo.value(QStringLiteral("uuid")).toString(); }

void OVNotificationCenter::setDeviceToken(const QString &deviceToken)
{
    m_deviceToken = deviceToken;
    // Gives the owner the chance to set the member first, because accessToken() below is read
    // right after this call.
    if (m_updateMemberInfo) m_updateMemberInfo(*this);
    saveAppLaunchingDate();
    // The list is fetched whether or not the registration succeeded, as the handler ignores the
    // error. Fetching afterwards means the service has been offered the token before it appears in
    // the list address.
    registryUserInformation(accessToken(), [this](const QVariantList &, const platform::Error &) { reloadAllMessages(); });
}

void OVNotificationCenter::logout()
{
    m_memberInfo.clear();
    // The registration still carries the device token, now with an empty access token.
    registryUserInformation(QString());
}

// --- stored lists -----------------------------------------------------------

QString OVNotificationCenter::notificationInfoCachePath()
{
    return platform::StandardFolders::cachesDirectory() + QLatin1Char('/') + kNoticeCache;
}

QString OVNotificationCenter::orvoNewInfoCachePath()
{
    return platform::StandardFolders::cachesDirectory() + QLatin1Char('/') + kNewsCache;
}

// Read from disk on each call, so a loop should keep the result instead of asking again.
QVariantList OVNotificationCenter::notifications() const { return readList(notificationInfoCachePath()); }
QVariantList OVNotificationCenter::orvoNews() const { return readList(orvoNewInfoCachePath()); }

void OVNotificationCenter::setNotifications(const QVariantList &notices)
{
    writeList(notificationInfoCachePath(), notices);
    // Posted after the write, so that observers reading notifications() get the new list.
    updateNotification();
}

void OVNotificationCenter::setOrvoNews(const QVariantList &news)
{
    writeList(orvoNewInfoCachePath(), news);
    updateNotification();
}

unsigned OVNotificationCenter::messageBadgeNumber() const
{
    unsigned unread = 0;
    // The push-disabled notice counts like any other entry: three stored notices with one read
    // give 2.
    for (const QVariant &notice : notifications()) unread += RemoteNotification::didRead(notice.toMap()) ? 0 : 1;
    return unread;
}

// The badge is a yes or no mark and does not depend on how many news entries are stored.
unsigned OVNotificationCenter::orvoNewsBadgeNumber() const { return didOrvoNewsDidRead() ? 0 : 1; }

void OVNotificationCenter::updateOrvoNewsState(bool selected) { store(kNewsSeenKey, selected); }
bool OVNotificationCenter::didOrvoNewsDidRead() const { return defaults().boolForKey(kNewsSeenKey); }

void OVNotificationCenter::fetchOrvoNewsWithHander(ListHandler handler)
{
    later(g_delays.newsMs, [this, handler = std::move(handler)] {
        // The handler gets the list stored on disk; no request is made here.
        if (handler) handler(orvoNews(), {});
        updateNotification();
    });
}

void OVNotificationCenter::updateNotification()
{
    platform::NotificationCenter::defaultCenter().postNotification(kDidUpdateNotification);
}

// --- permission -------------------------------------------------------------

bool OVNotificationCenter::didRegisterRemoteNotification() const { return defaults().boolForKey(kDidRegisterKey); }
bool OVNotificationCenter::firstLaunchingRegisterRemoteNotification() const { return defaults().boolForKey(kFirstLaunchingKey); }
bool OVNotificationCenter::didPromptUserToOpenRemoteNotification() const { return defaults().boolForKey(kPromptKey); }

// Compares the setting with the state saved at the last call. With saved true and the setting now
// false, a registration is scheduled and false is saved; when the delayed registration asks again,
// both agree and no further one follows. With nothing saved yet, the state is only stored. The
// handler runs before this method returns, and callers depend on that, as they let it write to
// their local variables by reference.
void OVNotificationCenter::isAllowedNotification(const PermissionHandler &handler)
{
    const QVariant saved = defaults().objectForKey(kSavedStateKey);
    const bool allowed = defaults().boolForKey(kAllowedKey);
    if (saved.isValid() && saved.toBool() != allowed) registryUserInformation(accessToken());
    if (!saved.isValid() || saved.toBool() != allowed) store(kSavedStateKey, allowed);
    if (handler) handler(allowed);
}

void OVNotificationCenter::registerAPPRemoteNotification()
{
    // The platform has no push registration; the permission is the setting.
    reloadRemoteNotificationStatus();
}

void OVNotificationCenter::registerRemoteNotification() { registerAPPRemoteNotification(); }

void OVNotificationCenter::showEnablePushView()
{
    registerAPPRemoteNotification();
    store(kDidRegisterKey, true);
}

// With permission, ends a running wait and fetches the list; without it, starts waiting for the
// setting to change. m_waitingForPermission is true exactly while the observer is registered,
// which keeps repeated calls from adding a second one.
void OVNotificationCenter::reloadRemoteNotificationStatus()
{
    bool allowed = false;
    isAllowedNotification([&allowed](bool value) { allowed = value; });
    if (allowed) {
        if (m_waitingForPermission) {
            m_waitingForPermission = false;
            platform::NotificationCenter::defaultCenter().removeObserver(this, platform::UserDefaults::kDidChangeNotification);
        }
        reloadAllMessages();
        return;
    }
    if (m_waitingForPermission) return;
    m_waitingForPermission = true;
    platform::NotificationCenter::defaultCenter().addObserver(
        this, platform::UserDefaults::kDidChangeNotification, [this](const platform::Notification &) {
            // Our own writes post the notification too: only a change of the
            // setting ends the wait.
            if (!defaults().boolForKey(kAllowedKey)) return;
            // Reloading removes this observer, so it is put off until the observer's own call has
            // returned.
            later(0, [this] {
                // Several changes in a row can queue several blocks; the first one clears the flag
                // and the rest do nothing.
                if (m_waitingForPermission) reloadRemoteNotificationStatus();
            });
        });
}

// The question has a side effect: answering true records the current version, so the next call
// with the same version answers false.
bool OVNotificationCenter::isAppFirstRun()
{
    const QString version = QCoreApplication::applicationVersion();
    if (defaults().stringForKey(kLastRunVersionKey) == version) return false;
    store(kLastRunVersionKey, version);
    return true;
}

void OVNotificationCenter::autoRegisterRemoteNotification()
{
    if (!didRegisterRemoteNotification()) {
        registerAPPRemoteNotification();
        store(kDidRegisterKey, true);
        return;
    }
    isAllowedNotification([this](bool allowed) {
        // The order of the tests matters: isAppFirstRun() comes last so that the version is not
        // used up while notifications are allowed or the device token is still missing.
        if (!allowed && !m_deviceToken.isEmpty() && isAppFirstRun()) {
            showEnablePushView();
            return;
        }
        registerAPPRemoteNotification();
        store(kDidRegisterKey, true);
    });
}

// --- the service ------------------------------------------------------------

QString OVNotificationCenter::baseURL() const
{
    // Read anew for each request, so a changed setting takes effect with the next one. An empty
    // base leaves addresses such as "/v1/message", which have no host and are refused by maySend.
    return defaults().stringForKey(m_testModel ? kServiceTestURLKey : kServiceURLKey);
}

QString OVNotificationCenter::remoteAllMessageURL() const { return baseURL() + QStringLiteral("/v1/message"); }
QString OVNotificationCenter::registryInformationURL() const { return baseURL() + QStringLiteral("/v2/users"); }
QString OVNotificationCenter::remoteResponseURL() const { return baseURL() + QStringLiteral("/v1/response"); }

// Posts the body and hands `done` the transport error alone; the content of the reply is dropped.
// `done` must hold a function, since neither path tests it before the call.
void OVNotificationCenter::send(const QString &url, const QByteArray &body, std::function<void(const platform::Error &)> done)
{
    if (!NoticeAddress::maySend(url)) {
        // A refusal is also delivered through the dispatcher, so `done` does not run inside send()
        // and callers see one order of events.
        platform::dispatchMain(this, [done = std::move(done)] { done(refusedAddress()); });
        return;
    }
    platform::net::HttpRequest request;
    request.url = url.toUtf8();
    request.method = QByteArrayLiteral("POST");
    request.body = body;
    request.headers = {{QByteArrayLiteral("Content-Length"), QByteArray::number(body.size())},
                       {QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}};
    // The settings are read here, before the work moves to the background, and the request is
    // captured by copy, so the worker shares no data with this object.
    const platform::net::NetworkSettings settings = platform::net::NetworkSettings::current();
    request.timeoutMs = settings.requestTimeoutMs;
    request.caFile = settings.caFile;
    platform::dispatchGlobalThenMain(
        this, [request] { return platform::net::HttpClient::perform(request).error; },
        [done = std::move(done)](const platform::Error &error) { done(error); });
}

// The access token is fixed at the time of the call, while device token, permission and time zone
// are read when the delay ends. Two calls in quick succession therefore send two registrations,
// each with its own access token.
void OVNotificationCenter::registryUserInformation(const QString &accessToken, ListHandler handler)
{
    later(g_delays.registrationMs, [this, accessToken, handler = std::move(handler)] {
        DeviceRegistration registration{m_deviceToken, m_config.appBundleID(), false, accessToken};
        // Fills in the false given above before the body is built, which works because the handler
        // is called at once.
        isAllowedNotification([&registration](bool allowed) { registration.pushable = allowed; });
        send(registryInformationURL(), registration.body(), [this, handler](const platform::Error &error) {
            // The handler gets the stored list even when the registration failed, with the error
            // beside it.
            if (handler) handler(notifications(), error);
        });
    });
}

// The full form: an error reply of the service is retried and transport errors reach m_refresh.
// The delayed fetch below does neither.
void OVNotificationCenter::reloadAllMessages() { fetchList(true, true); }

void OVNotificationCenter::fetchRemoteNotificationWithHander(const RefreshHandler &)
{
    later(g_delays.newsMs, [this] { fetchList(false, false); });
}

// Publishes the stored list first, so callbacks have something to show while the request runs.
// With device token "abc" and a last receive time of 1700000000 the address ends in
// "/v1/message/abc/1700000000".
void OVNotificationCenter::fetchList(bool retryErrors, bool reportTransport)
{
    reloadNotificationType(notifications());
    QString url = remoteAllMessageURL();
    if (!m_deviceToken.isEmpty()) url += QLatin1Char('/') + m_deviceToken;
    const QVariantList received = userReceiveNotificationDate();
    if (!received.isEmpty()) url += QLatin1Char('/') + QString::number(received.last().toLongLong());
    auto done = [this, retryErrors, reportTransport](const std::shared_ptr<RSFormDataRequest> &request,
                                                     const platform::Error &error) {
        // A refused address arrives without a request; the empty reply does no harm, as
        // finishFetch looks at the error first.
        finishFetch(request ? request->responseData() : QByteArray(), error, retryErrors, reportTransport);
    };
    if (!NoticeAddress::maySend(url)) {
        platform::dispatchMain(this, [done] { done(nullptr, refusedAddress()); });
        return;
    }
    RequestServer::startAppendRequestWithURL(url, QStringLiteral("GET"), {}, false, done, this);
}

// Sorts the outcome into transport error, unreadable reply, empty list, error reply and notices,
// in that order. Only the last case replaces the stored notices and records a receive time, so
// after a failed fetch the next address still carries the earlier time.
void OVNotificationCenter::finishFetch(const QByteArray &reply, const platform::Error &error, bool retryErrors,
                                       bool reportTransport)
{
    if (!error.isNull()) {
        reloadNotificationType(notifications());
        if (reportTransport && m_refresh) m_refresh(error);
        return;
    }
    const QJsonDocument json = QJsonDocument::fromJson(reply);
    if (json.isNull()) {
        reloadNotificationType(notifications());
        if (m_refresh) m_refresh({});
        return;
    }
    const QVariant parsed = platform::NullFilter::filterNullObject(json.toVariant());
    // A single object is wrapped into a list of one, so that the checks below handle both forms
    // alike.
    const QVariantList replyList = json.isArray() ? parsed.toList() : QVariantList{parsed};
    if (replyList.isEmpty()) {
        if (m_refresh) m_refresh({});
        return;
    }
    const QVariantMap first = replyList.first().toMap();
    const QVariant status = first.value(QStringLiteral("status"));
    // {"status": 404} is an error reply, and so is a lone entry with a "message". A lone notice
    // with neither key goes on as a normal list; without the isValid() test its missing status
    // would read as 0 and count as an error.
    if (replyList.size() == 1 && (first.contains(QStringLiteral("message")) || (status.isValid() && status.toInt() != 200))) {
        reloadNotificationType(notifications());
        if (m_refresh) m_refresh({});
        if (retryErrors && !m_deviceToken.isEmpty()) {
            // The count is compared before it is raised, so each value up to and including
            // kMaxRetries still schedules a retry.
            if (m_reloadAllMessagesCount <= kMaxRetries) later(g_delays.retryMs, [this] { reloadAllMessages(); });
            ++m_reloadAllMessagesCount;
        }
        return;
    }
    saveReceiveNotificationDate();
    // The reply replaces the stored list, so the read flags have to be taken over from the old one
    // before it is overwritten.
    reloadNotificationType(NoticeList::carryReadFlags(replyList, notifications()));
    if (m_refresh) m_refresh({});
}

// Runs the list through ordered() with the current permission, stores it and reports it. Observers
// are notified twice: by setNotifications before m_request is called, and once more afterwards.
void OVNotificationCenter::reloadNotificationType(const QVariantList &notices)
{
    bool allowed = false;
    isAllowedNotification([&allowed](bool value) { allowed = value; });
    setNotifications(NoticeList::ordered(notices, allowed));
    if (m_request) m_request(notifications(), {});
    updateNotification();
}

// --- incoming and opened notices --------------------------------------------

void OVNotificationCenter::fileIncoming(const QVariantMap &notice, QVariantList notices)
{
    bool allowed = false;
    isAllowedNotification([&allowed](bool value) { allowed = value; });
    NoticeList::insertByPermission(notices, notice, allowed);
    setNotifications(notices);
}

void OVNotificationCenter::handleRemoteNotification(const QVariantMap &notice)
{
    // Recorded before the checks, so duplicates and pings also move the time that the next fetch
    // sends.
    saveReceiveNotificationDate();
    const QVariantList stored = notifications();
    // A notice delivered twice is neither opened nor reported to the service a second time.
    if (NoticeList::indexOf(stored, notice) >= 0) return;
    if (isPingOrConvert(notice)) {
        openRemoteNotification(notice);
        return;
    }
    if (m_receive) m_receive(notice, true);
    // Opened before it is filed: markedRead finds no entry yet, so the notice enters the list with
    // the read state it arrived with. m_receive is called on both sides, the second time with the
    // notice in the list.
    directOpenRemoteNotification(notice);
    fileIncoming(notice, stored);
    if (m_receive) m_receive(notice, true);
}

void OVNotificationCenter::handleRemoteNotification(const QVariantMap &notice, bool isForegroundDirectOpen)
{
    if (!isForegroundDirectOpen) {
        handleRemoteNotification(notice);
        return;
    }
    saveReceiveNotificationDate();
    const QVariantList stored = notifications();
    if (isPingOrConvert(notice)) {
        openRemoteNotification(notice);
        return;
    }
    // Filing comes before opening here, so the open below finds the notice and stores it as read.
    // One that is already stored is not inserted again, but it is still passed on and opened.
    if (NoticeList::indexOf(stored, notice) < 0) fileIncoming(notice, stored);
    else setNotifications(stored);
    if (m_receive) m_receive(notice, true);
    directOpenRemoteNotification(notice);
}

void OVNotificationCenter::reloadWithForegroundRemoteNotification(const QVariantMap &notice)
{
    if (isPingOrConvert(notice)) {
        openRemoteNotification(notice);
        return;
    }
    // Only files and announces the notice: it is not opened, no report is sent and no receive time
    // is recorded.
    fileIncoming(notice, notifications());
    if (m_receive) m_receive(notice, true);
}

// Marks the notice read, hands it to one callback and reports it. A conversion result goes to
// m_convertResult or, without that, to m_directOpen with the number 11; everything else goes to
// m_open.
void OVNotificationCenter::openRemoteNotification(const QVariantMap &notice)
{
    setNotifications(NoticeList::markedRead(notifications(), notice));
    const QString action = RemoteNotification::remoteAction(notice);
    if (action == kConvertResult) {
        if (m_convertResult) m_convertResult(notice, 1, 0);
        else if (m_directOpen) m_directOpen(notice, NoticeEvents::kConvertResult, 0);
    } else {
        // A ping makes the device register again; its launch times follow in the report sent
        // below.
        if (action == kPing) registryUserInformation(accessToken());
        if (m_open) m_open(notice, 1, 0);
    }
    updateNotification();
    responseNotification(notice);
}

// Unlike openRemoteNotification, this acts on the content of the notice, which may open an address
// or raise a custom event. Address opening is delayed, so the report is started without waiting
// for it.
void OVNotificationCenter::directOpenRemoteNotification(const QVariantMap &notice)
{
    setNotifications(NoticeList::markedRead(notifications(), notice));
    analysisOpenRemoteNotification(notice);
    updateNotification();
    responseNotification(notice);
}

void OVNotificationCenter::responseNotification(const QVariantMap &notice)
{
    const bool ping = RemoteNotification::remoteAction(notice) == kPing;
    const QVariant id = RemoteNotification::messageID(notice);
    const QJsonObject report{
        {QStringLiteral("message_id"), id.isValid() ? QJsonValue::fromVariant(id) : QJsonValue(QString())},
        {QStringLiteral("device_token"), m_deviceToken},
        {QStringLiteral("uuid"), UUID()},
        {QStringLiteral("message_open_time"), ping ? 0 : nowSeconds()},
        {QStringLiteral("app_open_time"), ping ? QJsonArray::fromVariantList(appLaunchingTimeDate()) : QJsonArray()},
    };
    const QString url = remoteResponseURL();
    // Nobody waits for this report, so a refused address ends it without an error.
    if (!NoticeAddress::maySend(url)) return;
    RequestServer::startPostDataRequestWithURL(url, QStringLiteral("POST"),
                                               QJsonDocument(report).toJson(QJsonDocument::Compact), false, {});
}

// --- the action dispatch ------------------------------------------------------

void OVNotificationCenter::analysisOpenRemoteNotification(const QVariantMap &notice)
{
    const QString parameter = RemoteNotification::remoteParameter(notice);
    const QString action = RemoteNotification::remoteAction(notice);
    switch (RemoteNotification::type(notice)) {
    case 2:
        // The texts are copied into the block because the notice is only a reference and may be
        // gone when the delay ends. The video address is tried when the parameter is refused or
        // cannot be opened, for example when it is empty.
        later(g_delays.openMs, [parameter, video = RemoteNotification::videoURLString(notice)] {
            if (!NoticeAddress::open(parameter)) NoticeAddress::open(video);
        });
        return;
    case 1:
        // Other actions of this type open nothing and raise no event.
        if (action != QLatin1String("promoactivity")) return;
        later(g_delays.openMs, [parameter, picture = RemoteNotification::imageURLString(notice)] {
            if (!NoticeAddress::open(parameter)) NoticeAddress::open(picture);
        });
        return;
    default:
        break;
    }
    if (action == QLatin1String("openurl")) {
        later(g_delays.openMs, [parameter] { NoticeAddress::open(parameter); });
    } else if (action == kPing || action == QLatin1String("account-update")) {
        return;
    } else if (action == QLatin1String("openview")) {
        customEvent(parameter, notice);
    } else {
        customEvent(action, notice);
    }
}

void OVNotificationCenter::customEvent(const QString &event, const QVariantMap &notice)
{
    // A text missing from the table is passed on as 0, so the callback has to cope with that
    // number.
    customEvent(event, NoticeEvents::number(event), notice);
}

void OVNotificationCenter::customEvent(const QString &, int type, const QVariantMap &notice)
{
    // Just one callback is called; m_directOpenNew serves only when m_directOpen is not set.
    if (m_directOpen) m_directOpen(notice, type, 0);
    else if (m_directOpenNew) m_directOpenNew(notice, type, 0);
}

// --- times ------------------------------------------------------------------

void OVNotificationCenter::saveAppLaunchingDate()
{
    setAppLaunchingTimeDate(LaunchTimes::afterLaunch(appLaunchingTimeDate(), nowSeconds()));
}

void OVNotificationCenter::saveReceiveNotificationDate()
{
    // The new time goes to the end, where fetchList picks it up with last().
    setReceiveNotificationDate(userReceiveNotificationDate() << nowSeconds());
}

QVariantList OVNotificationCenter::appLaunchingTimeDate() const { return numbers(defaults().objectForKey(kLaunchTimesKey)); }
void OVNotificationCenter::setAppLaunchingTimeDate(const QVariantList &times) { store(kLaunchTimesKey, times); }
QVariantList OVNotificationCenter::userReceiveNotificationDate() const { return numbers(defaults().objectForKey(kReceiveTimesKey)); }
void OVNotificationCenter::setReceiveNotificationDate(const QVariantList &times) { store(kReceiveTimesKey, times); }

// --- time zone ----------------------------------------------------------------

void OVNotificationCenter::watchTimeZone()
{
    auto *watch = new TimeZoneWatch(kLocalTime, this);
    // The registration carries the zone's offset, so the service needs a new one after a change of
    // zone.
    connect(watch, &TimeZoneWatch::changed, this, &OVNotificationCenter::systemTimeZoneDidChanged);
}

void OVNotificationCenter::systemTimeZoneDidChanged() { registryUserInformation(accessToken()); }
