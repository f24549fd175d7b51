/*
 * Keeps the members known on this device and the current one, and runs the calls that sign members
 * in, sign them up, bind Facebook and reset passwords. Construction copies the settings, then
 * rebuilds the members from the stored accounts. Each sign-in posts a form, and memberFromReply
 * turns a complete reply into a member that becomes current, is saved and is announced before the
 * handler runs. Facebook calls first obtain a token and then post. Operations on an existing
 * member pass through forward, which tests the signed-in state on both sides of the call.
 */
#include "app/member/OVServer.h"

#include "app/member/ActivityControl.h"
#include "app/member/KeychainStore.h"
#include "app/member/MemberCalls.h"
#include "app/member/MemberClock.h"
#include "app/member/MemberInfo.h"
#include "app/member/MemberTokenStore.h"
#include "app/member/OVFacebook.h"
#include "app/member/StoredAccounts.h"
#include "app/member/TokenInfo.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/net/NetworkSettings.h"

#include <QtCore/QMutexLocker>
#include <QtCore/QPointer>

namespace {

const QString kRegisterPath = QStringLiteral("/api/v2/verification/register_member");
const QString kSignInPath = QStringLiteral("/api/v2/verification/sign_in_member");
const QString kFacebookSignInPath = QStringLiteral("/api/v2/verification/facebook_sign_in");
const QString kFacebookSignUpPath = QStringLiteral("/api/v2/verification/facebook_sign_up");
const QString kBindingPath = QStringLiteral("/api/v2/verification/facebook_binding");
const QString kResetPath = QStringLiteral("/api/v2/verification/send_forgot_password_instructions");
// The one reply code after which a failed Facebook sign-in keeps the Facebook token.
constexpr int kNotFound = 404;

QString text(const QVariantMap &map, const char *key) { return map.value(QLatin1String(key)).toString(); }

} // namespace

OVServer &OVServer::server()
{
    // Created on first use and never deleted, so it remains usable while other static objects are
    // being destroyed at exit.
    static OVServer *shared = new OVServer;
    return *shared;
}

std::shared_ptr<OVMember> OVServer::activityMember() { return server().member(); }

OVServer::OVServer(OVFacebook *facebook, QObject *parent) : QObject(parent), m_facebook(facebook)
{
    const MemberSettings settings = MemberSettings::current();
    m_settings = settings;
    // The config is derived from the settings once, here. A later setSettings does not touch it: a
    // new client ID set there does not reach clientParams, which reads the config, unless
    // setConfig is called as well.
    m_config = OVServerConfig::configWithAppClientID(settings.clientID, settings.clientSecret, settings.facebookID,
                                                     settings.appID, settings.bucketName);
    m_caFile = platform::net::NetworkSettings::current().caFile;
    // Must come last, because restore reads the bundle identifier from m_settings.
    restore();
}

OVServer::~OVServer() = default;

MemberSettings OVServer::settings() const
{
    // One mutex guards the settings, the config and the CA file. Each getter returns a copy, so a
    // caller keeps a consistent set even if a setter runs right after.
    QMutexLocker lock(&m_settingsMutex);
    return m_settings;
}

void OVServer::setSettings(const MemberSettings &settings)
{
    QMutexLocker lock(&m_settingsMutex);
    m_settings = settings;
}

OVServerConfig OVServer::config() const
{
    QMutexLocker lock(&m_settingsMutex);
    return m_config;
}

void OVServer::setConfig(const OVServerConfig &config)
{
    QMutexLocker lock(&m_settingsMutex);
    m_config = config;
}

QString OVServer::caFile() const
{
    QMutexLocker lock(&m_settingsMutex);
    return m_caFile;
}

// Recreates the members from the stored accounts. The entries form a map, so the list comes out in
// key order, not in the order of sign-in.
void OVServer::restore()
{
    const QVariantMap root = StoredAccounts::read();
    const QVariantMap entries = root.value(StoredAccounts::kMembersKey).toMap();
    const QString current = root.value(StoredAccounts::kCurrentMemberAccountKey).toString();
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        std::shared_ptr<OVMember> member = OVMember::memberWithSaveInfo(this, it.value().toMap());
        m_members.append(member);
        // If the stored current account matches no entry, there is simply no current member.
        if (it.key() == current) m_member = member;
        // A token in the saved entry is enough; only members without one go on to the token store.
        if (!member->tokenInfo().isEmpty()) continue;
        // Has to precede the read, so that finishTokenLoad cannot come before the load has begun,
        // even if the store answers at once.
        member->beginTokenLoad();
        // The callback holds the member, which keeps it alive until the token arrives, even if it
        // has been forgotten meanwhile.
        MemberTokenStore::read(m_settings.bundleIdentifier, it.key(),
                               [member](const QVariantMap &token) { member->finishTokenLoad(token); });
    }
}

void OVServer::forgetMember(const std::shared_ptr<OVMember> &member)
{
    if (m_member == member) m_member.reset();
    m_members.removeAll(member);
}

OVFacebook &OVServer::facebook()
{
    // An instance passed to the constructor wins. Otherwise the lookup uses the Facebook ID of the
    // config at the time of each call.
    if (m_facebook) return *m_facebook;
    return OVFacebook::facebookWithID(config().facebookID());
}

void OVServer::sharedAccountsInfo(std::function<void(const QVariantList &records)> done)
{
    KeychainStore::allSharingMemberInfo(std::move(done));
}

// Turns a successful sign-in into the current member. An account that is already listed is updated
// in place, so pointers others hold to that member stay good and the list gets no second entry for
// it.
std::shared_ptr<OVMember> OVServer::addMemberWithTokenInfo(const QVariantMap &tokenInfo, const QVariantMap &userInfo)
{
    std::shared_ptr<OVMember> member;
    const QString account = MemberInfo::account(userInfo);
    for (const auto &listed : m_members) {
        // An empty account matches nothing, so a profile without one is added as a new member each
        // time.
        if (!account.isEmpty() && listed->account() == account) {
            member = listed;
            break;
        }
    }
    if (member) {
        // The listed member takes what this sign-in brought; its old token
        // may long be gone at the service.
        member->setTokenInfo(tokenInfo);
        member->setMemberInfo(userInfo);
        // The profile has just come from the service, so it counts as fresh for the member's own
        // interval and need not be fetched again at once.
        ActivityControl::defaultActivityControl().validOfflineDataForKey(MemberCalls::kMemberInfoKey.arg(account),
                                                                        member->memberInfoValidInterval());
    } else {
        member = OVMember::memberWithTokenInfo(this, tokenInfo, userInfo);
        m_members.append(member);
    }
    // Set before the notifications, so an observer that asks activityMember finds the new member.
    m_member = member;
    member->save();
    auto &center = platform::NotificationCenter::defaultCenter();
    // Posted for a listed member who signs in again as well as for a new one. Observers must cope
    // with a login for an account they already show.
    center.postNotification(QStringLiteral("OVMemberDidLoginNotification"), member->storageAccount());
    center.postNotification(QStringLiteral("OVMemberDidUpdateStatusNotification"));
    return member;
}

QVariantMap OVServer::clientParams() const
{
    // Takes one copy of the config, so the ID and the secret belong together even if setConfig
    // runs in between.
    const OVServerConfig configuration = config();
    return {{QStringLiteral("client_id"), configuration.appClientID()},
            {QStringLiteral("client_secret"), configuration.appClientSecret()}};
}

// Returns the signed-in member, or null for a failed or incomplete reply. The reply is changed in
// the second case, which is why callers make their own copy of the const reply and then read the
// error from that copy.
std::shared_ptr<OVMember> OVServer::memberFromReply(MemberReply &reply)
{
    if (!reply.succeeded()) return nullptr;
    const QVariant token = reply.reply().value(QStringLiteral("data"));
    const QVariant profile = reply.reply().value(QStringLiteral("userinfo"));
    // Requires both records as maps and a non-empty access token. A reply with "data" but no
    // "userinfo", for example, is refused before any member is added or made current.
    if (token.typeId() != QMetaType::QVariantMap || profile.typeId() != QMetaType::QVariantMap ||
        TokenInfo::accessToken(token.toMap()).isEmpty()) {
        // The reply had been judged a success, so it has to be turned into a failure here;
        // otherwise the handler would get no member and no error either.
        reply.failForMissingRecord();
        return nullptr;
    }
    return addMemberWithTokenInfo(token.toMap(), profile.toMap());
}

void OVServer::recordSignIn(const QString &name, const QString &account, bool keepPassword, const QString &password)
{
    QVariantMap record{{QStringLiteral("Name"), name},
                       {QStringLiteral("Account"), account},
                       {QStringLiteral("RecordPassword"), keepPassword},
                       {QStringLiteral("UpdateTime"), MemberClock::now()}};
    // Without keepPassword the record has no "Password" entry at all, and "RecordPassword" says
    // so.
    if (keepPassword) record.insert(QStringLiteral("Password"), password);
    KeychainStore::updateShareMemberInfo(record);
}

void OVServer::registerMemberWithInfo(const QVariantMap &info, bool accountCache, Handler handler)
{
    QVariantMap params = clientParams();
    params.insert(QStringLiteral("username"), text(info, "username"));
    params.insert(QStringLiteral("password"), text(info, "password"));
    // A missing confirmation is filled in with the password itself. If the key is present its
    // value is sent as it is, even when empty, so a mismatch typed by the user still reaches the
    // service.
    params.insert(QStringLiteral("password_confirm"),
                  info.contains(QStringLiteral("password_confirm")) ? text(info, "password_confirm") : text(info, "password"));
    params.insert(QStringLiteral("name"), text(info, "name"));
    MemberCall::postForm(*this, kRegisterPath, params, true,
                         [this, info, accountCache, handler](const MemberReply &judged) {
                             MemberReply reply = judged;
                             const std::shared_ptr<OVMember> member = memberFromReply(reply);
                             if (!member) return handler(nullptr, reply.reply(), reply.error());
                             // Nothing is recorded for the shared accounts unless the service
                             // returned both a name and an account; the registration itself still
                             // succeeds.
                             if (!member->nickName().isEmpty() && !member->account().isEmpty())
                                 recordSignIn(member->nickName(), member->account(), accountCache, text(info, "password"));
                             handler(member, reply.reply(), {});
                         });
}

void OVServer::loginWithAccount(const QString &account, const QString &password, bool accountCache, Handler handler)
{
    QVariantMap params = clientParams();
    params.insert(QStringLiteral("grant_type"), QStringLiteral("password"));
    params.insert(QStringLiteral("username"), account);
    params.insert(QStringLiteral("password"), password);
    MemberCall::postForm(*this, kSignInPath, params, true,
                         [this, account, password, accountCache, handler](const MemberReply &judged) {
                             MemberReply reply = judged;
                             const std::shared_ptr<OVMember> member = memberFromReply(reply);
                             if (!member) return handler(nullptr, reply.reply(), reply.error());
                             // Records the account as it was typed, not the one from the profile,
                             // so it is what the user would type again.
                             if (!account.isEmpty()) recordSignIn(member->nickName(), account, accountCache, password);
                             handler(member, reply.reply(), {});
                         });
}

void OVServer::loginWithFacebook(Handler handler)
{
    facebook().fetchAccessTokenWithBlock([this, handler](OVFacebook &sender, const QString &token,
                                                         const platform::Error &error) {
        // Without a Facebook token nothing is posted; the handler gets Facebook's error and an
        // empty result.
        if (!error.isNull()) return handler(nullptr, {}, error);
        QVariantMap params = clientParams();
        params.insert(QStringLiteral("facebook_token"), token);
        // The Facebook object may be gone by the time the reply arrives. QPointer then turns null,
        // and the clearing below is skipped.
        QPointer<OVFacebook> facebookGuard(&sender);
        MemberCall::postForm(*this, kFacebookSignInPath, params, true,
                             [this, facebookGuard, handler](const MemberReply &judged) {
                                 MemberReply reply = judged;
                                 const std::shared_ptr<OVMember> member = memberFromReply(reply);
                                 if (member) return handler(member, reply.reply(), {});
                                 // A 404 leaves the Facebook token in place; after any other code
                                 // it is cleared, so a refused token is not kept.
                                 if (reply.code() != kNotFound && facebookGuard) facebookGuard->clearToken();
                                 handler(nullptr, reply.reply(), reply.error());
                             });
    });
}

// Signs up with Facebook under the given account, or under the Facebook email when account is
// null. Both ways end in signUp, which posts the form and calls the handler.
void OVServer::registerMemberWithAccount(const QString &account, Handler handler)
{
    auto signUp = [this, handler](const QString &username, const QString &token) {
        QVariantMap params = clientParams();
        params.insert(QStringLiteral("username"), username);
        params.insert(QStringLiteral("facebook_token"), token);
        MemberCall::postForm(*this, kFacebookSignUpPath, params, true, [this, handler](const MemberReply &judged) {
            MemberReply reply = judged;
            const std::shared_ptr<OVMember> member = memberFromReply(reply);
            if (member) return handler(member, reply.reply(), {});
            // Unlike the Facebook sign-in, a failed sign-up clears the token whatever the code.
            facebook().clearToken();
            handler(nullptr, reply.reply(), reply.error());
        });
    };
    // The test is for null, not empty: an empty account is sent as it is and does not lead to the
    // email lookup.
    if (!account.isNull()) {
        facebook().fetchAccessTokenWithBlock(
            [account, signUp, handler](OVFacebook &, const QString &token, const platform::Error &error) {
                if (!error.isNull()) return handler(nullptr, {}, error);
                signUp(account, token);
            });
        return;
    }
    facebook().fetchEmailWithBlock([signUp, handler](OVFacebook &sender, const QString &email, const platform::Error &error) {
        if (!error.isNull()) return handler(nullptr, {}, error);
        // The email callback brings no token, so it is read from the sender. A missing email is
        // sent as an empty string, which leaves the decision to the service.
        signUp(email.isNull() ? QStringLiteral("") : email, sender.accessToken());
    });
}

// Last step of both binding paths. With clearOnFailure, used right after a password login, a
// failure clears the Facebook token and the signed-in state is not tested; without it, used for an
// existing member, the state is tested and the token is kept.
void OVServer::sendBinding(const std::shared_ptr<OVMember> &member, const QString &memberToken,
                           const QString &facebookToken, bool clearOnFailure, Handler handler)
{
    QVariantMap params = clientParams();
    params.insert(QStringLiteral("access_token"), memberToken);
    params.insert(QStringLiteral("facebook_token"), facebookToken);
    MemberCall::postForm(*this, kBindingPath, params, false,
                         [this, member, clearOnFailure, handler](const MemberReply &reply) {
                             // Comes before the success test, so a member who signed out during
                             // the request gets the signed-out error even if the service accepted
                             // the binding.
                             if (!clearOnFailure && !member->isActivity())
                                 return handler(member, {}, MemberReply::signedOutError());
                             if (reply.succeeded()) return handler(member, reply.reply(), {});
                             if (clearOnFailure) facebook().clearToken();
                             handler(member, reply.reply(), reply.error());
                         });
}

void OVServer::bindFacebookWithAccount(const QString &account, const QString &password, Handler handler)
{
    // Logs in without keeping the password. That login already makes the member current, so it
    // stands even when a later step fails; the handler then gets the member together with the
    // error.
    loginWithAccount(account, password, false,
                     [this, handler](const std::shared_ptr<OVMember> &member, const QVariantMap &,
                                     const platform::Error &error) {
                         // A null member tells the caller that the login failed; errors from later
                         // steps come with a member.
                         if (!member) return handler(nullptr, {}, error);
                         const QString memberToken = TokenInfo::accessToken(member->tokenInfo());
                         facebook().fetchAccessTokenWithBlock([this, member, memberToken, handler](
                                                                  OVFacebook &, const QString &token,
                                                                  const platform::Error &facebookError) {
                             if (!facebookError.isNull()) return handler(member, {}, facebookError);
                             sendBinding(member, memberToken, token, true, handler);
                         });
                     });
}

void OVServer::bindFacebookForMember(const std::shared_ptr<OVMember> &member, Handler handler)
{
    if (!member->isActivity()) return handler(member, {}, MemberReply::signedOutError());
    // The token is taken before the Facebook step and is the one sent afterwards, even if the
    // member's token changes in between.
    const QString memberToken = TokenInfo::accessToken(member->tokenInfo());
    facebook().fetchAccessTokenWithBlock([this, member, memberToken, handler](OVFacebook &, const QString &token,
                                                                              const platform::Error &error) {
        // Getting the Facebook token may take a while, so the state is tested again. This comes
        // before the error test, so signing out takes precedence over a Facebook failure.
        if (!member->isActivity()) return handler(member, {}, MemberReply::signedOutError());
        if (!error.isNull()) return handler(member, {}, error);
        sendBinding(member, memberToken, token, false, handler);
    });
}

void OVServer::sendResetEmailWithAccount(const QString &account, ReplyHandler handler)
{
    QVariantMap params = clientParams();
    params.insert(QStringLiteral("username"), account);
    MemberCall::postForm(*this, kResetPath, params, true,
                         [handler](const MemberReply &reply) { handler(reply.reply(), reply.error()); });
}

namespace {

// Forwards a member operation with the signed-in checks before and after.
void forward(const std::shared_ptr<OVMember> &member, OVServer::Handler handler,
             const std::function<void(OVMember::Handler)> &operation)
{
    if (!member->isActivity()) return handler(member, {}, MemberReply::signedOutError());
    operation([handler](const std::shared_ptr<OVMember> &m, const QVariantMap &result, const platform::Error &error) {
        // Tests the member the operation hands back. A result that arrives after sign-out is
        // dropped and replaced by the signed-out error.
        if (!m->isActivity()) return handler(m, {}, MemberReply::signedOutError());
        // On an error the result is emptied, so callers here cannot read details from the body of
        // a failed reply.
        handler(m, error.isNull() ? result : QVariantMap{}, error);
    });
}

} // namespace

void OVServer::updateInfo(const QVariantMap &changes, const std::shared_ptr<OVMember> &member, Handler handler)
{
    // The lambda holds the member and the changes by value, so it does not depend on the caller's
    // references.
    forward(member, std::move(handler), [member, changes](OVMember::Handler next) { member->updateInfo(changes, next); });
}

void OVServer::reloadInfoForMember(const std::shared_ptr<OVMember> &member, Handler handler)
{
    forward(member, std::move(handler), [member](OVMember::Handler next) {
        // The mark has to go first; otherwise the fetch could treat the held information as still
        // fresh.
        member->invalidOfflineMemberInfo();
        member->fetchMemberInfoWithHander(next);
    });
}

void OVServer::refreshAccessTokenForMember(const std::shared_ptr<OVMember> &member, Handler handler)
{
    forward(member, std::move(handler), [member](OVMember::Handler next) { member->refrushTokenInfoWithHander(next); });
}

void OVServer::logoutMember(const std::shared_ptr<OVMember> &member) { member->logout(); }
