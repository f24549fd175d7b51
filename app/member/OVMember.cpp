/*
 * Keeps one account's records and its token usable: it builds a member from a sign-in or a stored
 * entry, saves and removes it, and renews the token. Main-thread callers go through refresh(),
 * which passes the gate and a network check, runs the exchange on a pool thread and returns to the
 * main thread; workers block in fetchTokenInfo(). Both paths meet in refreshOnWorker(), where
 * m_tokenMutex, m_refreshing and m_tokenChanged let one exchange run at a time. Between
 * beginTokenLoad() and finishTokenLoad() token steps wait. The remaining calls hand a table row to
 * MemberCall::run.
 */
#include "app/member/OVMember.h"

#include "app/member/ActivityControl.h"
#include "app/member/MemberCalls.h"
#include "app/member/MemberClock.h"
#include "app/member/MemberInfo.h"
#include "app/member/MemberTokenStore.h"
#include "app/member/OVServer.h"
#include "app/member/RequestServer.h"
#include "app/member/StoredAccounts.h"
#include "app/member/TokenInfo.h"
#include "app/member/URLEncoding.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/NetworkSettings.h"
#include "platform/net/UrlRules.h"

#include <QtCore/QThreadPool>

#include <chrono>

namespace {

// The account fills %1, so each member has its own refresh key, for example "RefrushToken(user1)";
// the save key has no account and is shared by all members, whose saves rewrite the same file.
const QString kRefreshKey = QStringLiteral("RefrushToken(%1)");
const QString kSaveKey = QStringLiteral("SaveCacheData");
const QString kTokenPath = QStringLiteral("/oauth/token");
// Longer than the secret store's own bound, so a wait only ends early when
// something went badly wrong.
constexpr auto kTokenLoadWait = std::chrono::seconds(35);
// Longer than one refresh exchange (its 20 s time-out).
constexpr auto kRefreshWait = std::chrono::seconds(45);
constexpr int kRefreshTimeoutMs = 20000;

ActivityControl &gate() { return ActivityControl::defaultActivityControl(); }

} // namespace

OVMember::OVMember(OVServer *server) : m_server(server) {}

OVServer *OVMember::server() const { return m_server.data(); }

std::shared_ptr<OVMember> OVMember::memberWithTokenInfo(OVServer *server, const QVariantMap &tokenInfo,
                                                        const QVariantMap &memberInfo)
{
    auto member = std::make_shared<OVMember>(server);
    member->setTokenInfo(tokenInfo);
    member->setMemberInfo(memberInfo);
    // Comes after setMemberInfo() because the key is built from the storage account in the
    // profile.
    gate().validOfflineDataForKey(member->freshnessKey(MemberCalls::kMemberInfoKey), member->memberInfoValidInterval());
    return member;
}

std::shared_ptr<OVMember> OVMember::memberWithSaveInfo(OVServer *server, const QVariantMap &entry)
{
    auto member = std::make_shared<OVMember>(server);
    member->setMemberInfo(StoredAccounts::decodeRecord(entry.value(StoredAccounts::kMemberInfoKey).toString()));
    member->setTokenInfo(StoredAccounts::decodeRecord(entry.value(StoredAccounts::kMemberTokenKey).toString()));
    if (entry.contains(StoredAccounts::kMemberCloudInfoKey))
        member->setCloudInfo(StoredAccounts::decodeRecord(entry.value(StoredAccounts::kMemberCloudInfoKey).toString()));
    return member;
}

QVariantMap OVMember::tokenInfo() const
{
    std::lock_guard lock(m_tokenMutex);
    return m_tokenInfo;
}

void OVMember::setTokenInfo(const QVariantMap &tokenInfo)
{
    // An empty record stays empty instead of gaining an expiry date, since finishTokenLoad() takes
    // an empty m_tokenInfo to mean that no token is held.
    const QVariantMap stamped = tokenInfo.isEmpty() ? QVariantMap{} : TokenInfo::stamped(tokenInfo, MemberClock::now());
    std::lock_guard lock(m_tokenMutex);
    m_tokenInfo = stamped;
}

QString OVMember::account() const { return MemberInfo::account(m_memberInfo); }
QString OVMember::email() const { return MemberInfo::email(m_memberInfo); }
QString OVMember::nickName() const { return MemberInfo::nickName(m_memberInfo); }
QVariantMap OVMember::profileData() const { return m_memberInfo.value(QStringLiteral("profile_data")).toMap(); }
QString OVMember::storageAccount() const { return MemberInfo::storageAccount(m_memberInfo); }

QString OVMember::freshnessKey(const QString &pattern) const { return pattern.arg(storageAccount()); }

void OVMember::save()
{
    auto self = shared_from_this();
    gate().checkOfflineDataForKey(kSaveKey, 0, [self](ActivityControl &, int, OfflineDataFinish finish) {
        // The member may have signed out while the save waited at the gate; writing now would
        // bring back the entry that logout() removed.
        if (!self->isActivity()) return finish(false);
        // The token field is written blank: the token itself goes to the secret store below, not
        // into this file.
        const QVariantMap entry{
            {StoredAccounts::kMemberInfoKey, StoredAccounts::encodeRecord(self->m_memberInfo)},
            {StoredAccounts::kMemberTokenKey, QStringLiteral("")},
            {StoredAccounts::kMemberCloudInfoKey, StoredAccounts::encodeRecord(self->m_cloudInfo)},
        };
        QVariantMap root = StoredAccounts::read();
        const QString account = self->storageAccount();
        if (self->m_server && self->m_server->member() == self) root.insert(StoredAccounts::kCurrentMemberAccountKey, account);
        QVariantMap members = root.value(StoredAccounts::kMembersKey).toMap();
        if (!account.isEmpty()) members.insert(account, entry);
        root.insert(StoredAccounts::kMembersKey, members);
        StoredAccounts::write(root);
        const QVariantMap token = self->tokenInfo();
        if (!account.isEmpty() && !token.isEmpty() && self->m_server)
            MemberTokenStore::write(self->m_server->settings().bundleIdentifier, account, token);
        finish(true);
    });
}

void OVMember::logout()
{
    // Cleared first, so that saves, refreshes and token requests still under way find the member
    // signed out and stop or answer with the signed-out error.
    m_isActivity = false;
    const QString account = storageAccount();
    QVariantMap root = StoredAccounts::read();
    if (!root.isEmpty()) {
        QVariantMap members = root.value(StoredAccounts::kMembersKey).toMap();
        members.remove(account);
        root.insert(StoredAccounts::kMembersKey, members);
        StoredAccounts::write(root);
    }
    if (m_server) {
        MemberTokenStore::remove(m_server->settings().bundleIdentifier, account);
        m_server->forgetMember(shared_from_this());
    }
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("OVMemberDidLogoutNotification"));
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("OVMemberDidUpdateStatusNotification"));
}

// Each call needs a finishTokenLoad() later, even with an empty token: steps queued by
// afterTokenLoad() have no time-out and run only from there.
void OVMember::beginTokenLoad()
{
    std::lock_guard lock(m_tokenMutex);
    m_tokenLoading = true;
}

void OVMember::finishTokenLoad(const QVariantMap &token)
{
    std::vector<std::function<void()>> waiters;
    {
        std::lock_guard lock(m_tokenMutex);
        // A token set while the store was being read, by a sign-in for instance, wins over the
        // stored one.
        if (m_tokenInfo.isEmpty() && !token.isEmpty()) m_tokenInfo = TokenInfo::stamped(token, MemberClock::now());
        m_tokenLoading = false;
        // The waiters are taken out under the lock but run after it is released, because they lock
        // m_tokenMutex themselves, for example in tokenInfo(), and one thread can't lock a
        // std::mutex twice.
        waiters.swap(m_tokenLoadWaiters);
    }
    m_tokenChanged.notify_all();
    for (const auto &waiter : waiters) waiter();
}

void OVMember::afterTokenLoad(std::function<void()> next)
{
    {
        // Testing the flag and queueing happen under one lock; otherwise finishTokenLoad() could
        // empty the list in between and the step would be left waiting.
        std::lock_guard lock(m_tokenMutex);
        if (m_tokenLoading) {
            m_tokenLoadWaiters.push_back(std::move(next));
            return;
        }
    }
    next();
}

void OVMember::waitForTokenLoad(std::unique_lock<std::mutex> &lock)
{
    // The caller holds the lock, and wait_for releases it while waiting. The result is not looked
    // at: after 35 seconds the worker goes on with the token it has, maybe none.
    m_tokenChanged.wait_for(lock, kTokenLoadWait, [this] { return !m_tokenLoading; });
}

void OVMember::fetchTokenInfoWithHander(Handler handler)
{
    auto self = shared_from_this();
    if (!isActivity()) return handler(self, {}, MemberReply::signedOutError());
    afterTokenLoad([self, handler = std::move(handler)] {
        if (!self->isActivity()) return handler(self, {}, MemberReply::signedOutError());
        const QVariantMap token = self->tokenInfo();
        if (TokenInfo::isValid(token, MemberClock::now())) return handler(self, token, {});
        // Passes true so that a token another caller renewed meanwhile is taken. On an error
        // refresh() may hand over the reply's body; here it is replaced by an empty record.
        self->refresh(true, [handler](const std::shared_ptr<OVMember> &member, const QVariantMap &,
                                      const platform::Error &error) {
            if (!member->isActivity()) return handler(member, {}, MemberReply::signedOutError());
            if (!error.isNull()) return handler(member, {}, error);
            handler(member, member->tokenInfo(), {});
        });
    });
}

void OVMember::refrushTokenInfoWithHander(Handler handler)
{
    auto self = shared_from_this();
    if (!isActivity()) return handler(self, {}, MemberReply::signedOutError());
    afterTokenLoad([self, handler = std::move(handler)] { self->refresh(false, handler); });
}

// Runs in four stages: the gate, the network check, the worker and the main thread again. Each way
// out calls finish once, and before the handler, so the gate has its answer by the time a handler
// asks for more.
void OVMember::refresh(bool onlyWhenInvalid, Handler handler)
{
    auto self = shared_from_this();
    gate().checkOfflineDataForKey(
        freshnessKey(kRefreshKey), 0, [self, onlyWhenInvalid, handler](ActivityControl &, int, OfflineDataFinish finish) {
            MemberCall::checkNetwork([self, onlyWhenInvalid, handler, finish](bool needCheck) {
                if (!self->isActivity()) {
                    finish(false);
                    return handler(self, {}, MemberReply::signedOutError());
                }
                const MemberSettings settings = self->m_server ? self->m_server->settings() : MemberSettings{};
                const OVServerConfig config = self->m_server ? self->m_server->config() : OVServerConfig{};
                const QString url = MemberSettings::urlOn(settings.memberHost, kTokenPath);
                if (url.isEmpty()) {
                    finish(false);
                    return handler(self, {}, MemberCall::noHostError());
                }
                if (needCheck && !RequestServer::checkNetworkAvailable()) {
                    finish(false);
                    return handler(self, {},
                                   platform::Error{RequestServer::kUnreachableDomain, RequestServer::kUnreachableCode, {}});
                }
                // caFile travels in the same map but is not posted; refreshOnWorker() posts only
                // the fields it names.
                const QVariantMap fields{{QStringLiteral("client_id"), config.appClientID()},
                                         {QStringLiteral("client_secret"), config.appClientSecret()},
                                         {QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                                         {QStringLiteral("caFile"), platform::net::NetworkSettings::current().caFile}};
                RequestServer::pool().start([self, onlyWhenInvalid, handler, finish, url, fields] {
                    const RefreshResult result = self->refreshOnWorker(onlyWhenInvalid, url, fields);
                    platform::dispatchMain(nullptr, [self, handler, finish, result] {
                        if (!self->isActivity()) {
                            finish(false);
                            return handler(self, {}, MemberReply::signedOutError());
                        }
                        if (!result.reply.succeeded()) {
                            finish(false);
                            return handler(self, result.reply.isObject() ? result.reply.reply() : QVariantMap{},
                                           result.reply.error());
                        }
                        if (result.sent) self->save();
                        finish(true);
                        handler(self, self->tokenInfo(), {});
                    });
                });
            });
        });
}

// Blocks the calling thread, so it must not run on the main thread: finishTokenLoad() runs there
// and could not end the wait. It claims the exchange under the lock, talks to the service without
// it, and stores the result under it again.
OVMember::RefreshResult OVMember::refreshOnWorker(bool onlyWhenInvalid, const QString &url, const QVariantMap &fields)
{
    const auto failure = [](const QString &message) {
        return RefreshResult{MemberReply(MemberReply::Rule::MemberCode, 0, {},
                                         platform::Error{QStringLiteral("Error"), 0, {{QStringLiteral("message"), message}}}),
                             false};
    };
    QString refreshToken;
    {
        std::unique_lock lock(m_tokenMutex);
        waitForTokenLoad(lock);
        // Gives up after 45 seconds without touching m_refreshing, which belongs to the thread
        // still running its exchange.
        if (!m_tokenChanged.wait_for(lock, kRefreshWait, [this] { return !m_refreshing; }))
            return failure(QStringLiteral("token refresh still running"));
        // Tested only after the wait, so a second asker sees the token the first one brought.
        // Status 200 without an error and with sent false tells the callers there is nothing to
        // save.
        if (onlyWhenInvalid && TokenInfo::isValid(m_tokenInfo, MemberClock::now()))
            return RefreshResult{MemberReply(MemberReply::Rule::MemberCode, 200, {}, {}), false};
        // Set under the same lock as the test above, so two threads can't both start an exchange.
        // From here on each path must reach the reset below, or later askers wait their 45 seconds
        // and fail.
        m_refreshing = true;
        refreshToken = TokenInfo::refrushToken(m_tokenInfo);
    }

    RSFormDataRequest request(url);
    request.setIsForm();
    for (const char *key : {"client_id", "client_secret", "grant_type"})
        request.addPostValue(QLatin1String(key), fields.value(QLatin1String(key)).toString());
    request.addPostValue(QStringLiteral("refresh_token"), refreshToken);
    request.setTimeoutMs(kRefreshTimeoutMs);
    request.setCAFile(fields.value(QStringLiteral("caFile")).toString());
    request.setDefaultResponseEncoding(QStringConverter::Utf8);
    std::optional<MemberReply> reply;
    // The form carries the client secret and the refresh token, so a url that counts as plain
    // remote is refused before anything is sent.
    if (platform::net::UrlRules::isPlainRemote(url.toUtf8())) {
        reply.emplace(MemberReply::Rule::MemberCode, 0, QString{},
                      platform::Error{RequestServer::kRefusedDomain, RequestServer::kRefusedInsecureCredential, {}});
    } else {
        request.startSynchronous();
        reply.emplace(MemberReply::fromRequest(MemberReply::Rule::MemberCode, &request, request.error()));
    }
    const QVariantMap token = TokenInfo::fromReply(reply->reply());
    // A reply without a token record is turned into a failure, whatever its status, so the held
    // record is not replaced by an empty one.
    if (token.isEmpty()) reply->failForMissingRecord();
    {
        std::lock_guard lock(m_tokenMutex);
        if (reply->succeeded()) m_tokenInfo = TokenInfo::stamped(token, MemberClock::now());
        m_refreshing = false;
    }
    m_tokenChanged.notify_all();
    return RefreshResult{*reply, true};
}

QVariantMap OVMember::fetchTokenInfo()
{
    if (!isActivity()) return {};
    {
        std::unique_lock lock(m_tokenMutex);
        waitForTokenLoad(lock);
        if (TokenInfo::isValid(m_tokenInfo, MemberClock::now())) return m_tokenInfo;
    }
    const MemberSettings settings = m_server ? m_server->settings() : MemberSettings{};
    const OVServerConfig config = m_server ? m_server->config() : OVServerConfig{};
    const QString url = MemberSettings::urlOn(settings.memberHost, kTokenPath);
    if (!url.isEmpty()) {
        const QVariantMap fields{{QStringLiteral("client_id"), config.appClientID()},
                                 {QStringLiteral("client_secret"), config.appClientSecret()},
                                 {QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                                 {QStringLiteral("caFile"), m_server ? m_server->caFile() : QString()}};
        const RefreshResult result = refreshOnWorker(true, url, fields);
        if (result.sent && result.reply.succeeded()) {
            auto self = shared_from_this();
            // Capturing self keeps the member alive until the main thread has run the save.
            platform::dispatchMain(nullptr, [self] { self->save(); });
        }
    }
    if (!isActivity()) return {};
    // Reached without a host or after a failed exchange too, so the record may have run out;
    // callers can't take its presence for validity.
    return tokenInfo();
}

void OVMember::fetchMemberInfoWithHander(Handler handler)
{
    MemberCall::run(shared_from_this(), MemberCalls::memberInfo(), {}, std::move(handler));
}

bool OVMember::invalidOfflineMemberInfo()
{
    // The same key that memberWithTokenInfo() marks fresh after a sign-in. The result is true
    // whether or not anything was fresh.
    gate().invalidOfflineDataForKey(freshnessKey(MemberCalls::kMemberInfoKey));
    return true;
}

void OVMember::fetchCloudInfoWithComplention(Handler handler)
{
    MemberCall::run(shared_from_this(), MemberCalls::cloudInfo(), {}, std::move(handler));
}

bool OVMember::invalidOfflineCloudInfo()
{
    gate().invalidOfflineDataForKey(freshnessKey(MemberCalls::kCloudInfoKey));
    return true;
}

void OVMember::verifyEmailWithHander(Handler handler)
{
    MemberCall::run(shared_from_this(), MemberCalls::verifyEmail(), {}, std::move(handler));
}

void OVMember::updateInfo(const QVariantMap &changes, Handler handler)
{
    QVariantMap params;
    // Other keys in changes are dropped. All three names go into the parameters: with only "name"
    // given, "email" and "display_name" are encoded from an empty string.
    for (const char *key : {"name", "email", "display_name"})
        params.insert(QLatin1String(key), urlEncoding(changes.value(QLatin1String(key)).toString()));
    MemberCall::run(shared_from_this(), MemberCalls::updateInfo(), params, std::move(handler));
}

void OVMember::fetchHeadUploadLinkWithRequestHander(Handler handler)
{
    MemberCall::run(shared_from_this(), MemberCalls::headUploadLink(), {{QStringLiteral("file_format"), QStringLiteral("png")}},
                    std::move(handler));
}

void OVMember::fetchDefaultIconsWithRequestHander(Handler handler)
{
    MemberCall::run(shared_from_this(), MemberCalls::defaultIcons(), {}, std::move(handler));
}

void OVMember::setDefaultIconWithIconID(const QString &iconID, Handler handler)
{
    // Unlike the texts in updateInfo(), the id is passed on without encoding here.
    MemberCall::run(shared_from_this(), MemberCalls::setDefaultIcon(), {{QStringLiteral("icon_default_id"), iconID}},
                    std::move(handler));
}
