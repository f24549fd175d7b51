#pragma once
// The process-wide entry to the member service: the configuration and
// service settings, the members known to this run and the current member,
// restored at start-up from "UserInfo.dat" (tokens from the secret store),
// and every operation that needs no signed-in member: e-mail and Facebook
// sign-in and sign-up, Facebook binding and the password-reset mail.
//
// Completions run on the main thread and get (member, reply, error). Every
// sign-in or sign-up that succeeds leaves its member current and saved and
// posts "OVMemberDidLoginNotification" (object: the member's account) and
// "OVMemberDidUpdateStatusNotification". Main thread; settings(), config()
// and caFile() may be read from workers.

#include "app/member/MemberSettings.h"
#include "app/member/OVMember.h"
#include "app/member/OVServerConfig.h"

#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>

class OVFacebook;

class OVServer : public QObject {
    Q_OBJECT
public:
    using Handler = OVMember::Handler;
    using ReplyHandler = std::function<void(const QVariantMap &reply, const platform::Error &error)>;

    static OVServer &server();
    // The current member of the shared server.
    static std::shared_ptr<OVMember> activityMember();

    // Reads the settings (printing the warnings of missing configuration
    // values) and restores the stored members. `facebook` (not owned)
    // serves the Facebook calls; without it the shared OVFacebook does.
    explicit OVServer(OVFacebook *facebook = nullptr, QObject *parent = nullptr);
    ~OVServer() override;

    MemberSettings settings() const;
    void setSettings(const MemberSettings &settings);
    OVServerConfig config() const;
    void setConfig(const OVServerConfig &config);
    QString caFile() const;

    std::shared_ptr<OVMember> member() const { return m_member; }
    void setMember(std::shared_ptr<OVMember> member) { m_member = std::move(member); }
    const QList<std::shared_ptr<OVMember>> &members() const { return m_members; }
    // Logout: drops the member from the list and as current member.
    void forgetMember(const std::shared_ptr<OVMember> &member);

    OVFacebook &facebook();
    static void sharedAccountsInfo(std::function<void(const QVariantList &records)> done);

    // The member of this account, now current: a listed member of the same
    // account takes the new token (and profile); saved, announced.
    std::shared_ptr<OVMember> addMemberWithTokenInfo(const QVariantMap &tokenInfo, const QVariantMap &userInfo);

    // Info: "username", "password", "password_confirm", "name".
    void registerMemberWithInfo(const QVariantMap &info, bool accountCache, Handler handler);
    void loginWithAccount(const QString &account, const QString &password, bool accountCache, Handler handler);
    void loginWithFacebook(Handler handler);
    // A null account: the Facebook e-mail.
    void registerMemberWithAccount(const QString &account, Handler handler);
    void bindFacebookWithAccount(const QString &account, const QString &password, Handler handler);
    void bindFacebookForMember(const std::shared_ptr<OVMember> &member, Handler handler);
    void sendResetEmailWithAccount(const QString &account, ReplyHandler handler);

    void updateInfo(const QVariantMap &changes, const std::shared_ptr<OVMember> &member, Handler handler);
    void reloadInfoForMember(const std::shared_ptr<OVMember> &member, Handler handler);
    void refreshAccessTokenForMember(const std::shared_ptr<OVMember> &member, Handler handler);
    void logoutMember(const std::shared_ptr<OVMember> &member);

    // The public marketplace listings (OVServerMarketplace.cpp) on the shared
    // server: nobody signed in, "NetworkValid" then the request; the whole
    // reply, or for a type's items the reply's data. The info of the item
    // list is the member note list's (see MarketplaceCalls).
    static void fetchPagelynItemsWithInfo(const QVariantMap &info, ReplyHandler handler);
    static void fetchPagelynTypesWithComplention(ReplyHandler handler);
    static void fetchPagelynItemsForType(const QString &type, quint64 page, ReplyHandler handler);
    static void fetchRecommentTagListWithComplention(ReplyHandler handler);
    static void fetchHotTagListWithComplention(ReplyHandler handler);

private:
    void restore();
    QVariantMap clientParams() const;
    // A sign-in or sign-up reply: the member it brings, or a failure.
    std::shared_ptr<OVMember> memberFromReply(MemberReply &reply);
    void recordSignIn(const QString &name, const QString &account, bool keepPassword, const QString &password);
    void sendBinding(const std::shared_ptr<OVMember> &member, const QString &memberToken, const QString &facebookToken,
                     bool clearOnFailure, Handler handler);

    mutable QMutex m_settingsMutex;
    MemberSettings m_settings;
    OVServerConfig m_config;
    QString m_caFile;
    OVFacebook *m_facebook;
    std::shared_ptr<OVMember> m_member;
    QList<std::shared_ptr<OVMember>> m_members;
};
