// Accounts across launches: the stored accounts file read back by Python's
// plistlib, tokens kept only in the secret store, restore by a new server,
// signing in again, signing out, the keychain sign-in list and the records.

#include "tests/member2/MemberFixture.h"

#include "app/member/KeychainStore.h"
#include "app/member/MemberInfo.h"
#include "app/member/MemberTokenStore.h"
#include "app/member/OVServerConfig.h"
#include "app/member/StoredAccounts.h"
#include "app/member/TokenInfo.h"

#include "platform/foundation/NotificationCenter.h"
#include "tests/support/ExternalTool.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>

using quiblet::test::runPython;

namespace {

// The file as Python reads it: {"current": ..., "members": {account: {key: decoded JSON or ""}}}.
QJsonObject readWithPython(const QString &path)
{
    // The key names are spelled out here and not taken from StoredAccounts, so renaming a constant
    // there shows up as a changed file format. With validate=True a character outside the Base64
    // alphabet, a line break included, is an error and not skipped.
    const auto result = runPython(QStringLiteral(R"(
import base64, json, plistlib, sys
root = plistlib.load(open(sys.argv[1], "rb"))
members = {}
for account, entry in root.get("kMembersKey", {}).items():
    members[account] = {key: (json.loads(base64.b64decode(value, validate=True)) if value else "")
                        for key, value in entry.items()}
print(json.dumps({"current": root.get("kCurrentMemberAccountKey"), "members": members}))
)"), {path});
    EXPECT_TRUE(result.ok()) << result.err.constData();
    // Output that is not JSON gives an empty object, so the checks of the caller fail and nothing
    // crashes.
    return QJsonDocument::fromJson(result.out).object();
}

// Every file below the folder whose bytes hold the text.
QStringList filesHolding(const QString &folder, const QByteArray &text)
{
    QStringList found;
    // Hidden files are included because settings are often kept under dot folders, but
    // QDir::Hidden must be named for them to be listed.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text)) found << file.fileName();
    }
    return found;
}

} // namespace

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class MemberAccounts : public MemberFixture {};

TEST_F(MemberAccounts, SignInIsRestoredByANewServerWithItsTokenFromTheSecretStoreOnly)
{
    const auto member = signIn(*m_server, QStringLiteral("ACCESS-SECRET-1"), QStringLiteral("REFRESH-SECRET-1"));
    ASSERT_TRUE(member);
    // The token goes to the secret store through the event loop, so it may not be there yet when
    // the sign-in answers.
    spin(100);

    const QJsonObject file = readWithPython(StoredAccounts::path());
    EXPECT_EQ(file.value("current").toString(), account());
    const QJsonObject entry = file.value("members").toObject().value(account()).toObject();
    // The token key stays in the entry with an empty value; the tokens themselves belong in the
    // secret store.
    EXPECT_EQ(entry.value("kMemberTokenKey"), QJsonValue(""));
    EXPECT_EQ(entry.value("kMemberCloudInfoKey"), QJsonValue(""));
    EXPECT_EQ(entry.value("kMemberInfoKey").toObject().value("account").toString(), account());
    const auto mode = runPython("import os, sys; print(oct(os.stat(sys.argv[1]).st_mode & 0o777))", {StoredAccounts::path()});
    // Only the owner may read or write the file.
    EXPECT_EQ(mode.out.trimmed(), "0o600");
    EXPECT_TRUE(m_secrets->values.contains(MemberTokenStore::keyFor("com.quiblet.test", account())));
    // The whole home folder is searched, not just the accounts file, so a token that leaked into
    // some other file is found too.
    for (const QByteArray &text : {QByteArray("ACCESS-SECRET-1"), QByteArray("REFRESH-SECRET-1")})
        EXPECT_EQ(filesHolding(qEnvironmentVariable("HOME"), text), QStringList{}) << text.constData();

    // A new run: a call made before the stored token was read waits for it
    // and needs no refresh.
    OVServer next;
    // The member is there as soon as the constructor returns, while its token is still to be read.
    ASSERT_TRUE(next.member());
    EXPECT_EQ(next.member()->account(), account());
    reply("GET", "/dc/user_info", QJsonObject{{"code", 200}, {"data", QJsonObject{{"user_folder_name", "f"}}}});
    MemberOutcome outcome;
    next.member()->fetchCloudInfoWithComplention(outcome.handler());
    ASSERT_TRUE(waitFor([&] { return outcome.done; }));
    EXPECT_TRUE(outcome.error.isNull());
    EXPECT_EQ(TokenInfo::accessToken(next.member()->tokenInfo()), "ACCESS-SECRET-1");
    // Asking for a new token here would mean that the call ran before the stored one had arrived.
    EXPECT_EQ(requestsTo("/oauth/token").size(), 0);
    const QJsonArray quota = requestsTo("/dc/user_info");
    ASSERT_EQ(quota.size(), 1);
    EXPECT_EQ(quota[0].toObject().value("query_params").toObject().value("access_token").toArray()[0].toString(),
              "ACCESS-SECRET-1");
}

TEST_F(MemberAccounts, RestoreFollowsTheCurrentKeyAndSkipsNothing)
{
    // Two accounts stored, the current key naming the second; then one
    // naming nobody.
    struct Case {
        const char *current;
        const char *expected;
    };
    // The first case selects the second account, so a server that simply takes the first one
    // fails. The second case names an unknown account and must give no current member, with both
    // entries still loaded.
    for (const Case &c : {Case{"b@x", "b@x"}, Case{"nobody@x", ""}}) {
        QVariantMap members;
        // Each entry has the three keys of a stored member, but only the info record has content,
        // as for an account whose tokens are elsewhere.
        for (const char *name : {"a@x", "b@x"})
            members.insert(QLatin1String(name),
                           QVariantMap{{StoredAccounts::kMemberInfoKey,
                                        StoredAccounts::encodeRecord({{"account", QLatin1String(name)}})},
                                       {StoredAccounts::kMemberTokenKey, ""},
                                       {StoredAccounts::kMemberCloudInfoKey, ""}});
        // Written directly, without a server, to stand for the file an earlier run left behind.
        ASSERT_TRUE(StoredAccounts::write({{StoredAccounts::kMembersKey, members},
                                           {StoredAccounts::kCurrentMemberAccountKey, QLatin1String(c.current)}}));
        OVServer server;
        EXPECT_EQ(server.members().size(), 2);
        EXPECT_EQ(server.member() ? server.member()->account() : QString(), QLatin1String(c.expected));
        // Stops the test before the index below, which the softer check above would not do.
        ASSERT_TRUE(server.members().size() == 2);
        EXPECT_TRUE(server.members()[0]->cloudInfo().isEmpty());
    }
}

TEST_F(MemberAccounts, SigningInAgainToAListedAccountTakesTheNewToken)
{
    int logins = 0;
    int updates = 0;
    auto &center = platform::NotificationCenter::defaultCenter();
    // The lambdas refer to local counters, so the observers are removed right after the two
    // sign-ins, before those counters go out of scope.
    center.addObserver(this, "OVMemberDidLoginNotification", [&](const platform::Notification &n) {
        ++logins;
        EXPECT_EQ(n.object.toString(), account());
    });
    center.addObserver(this, "OVMemberDidUpdateStatusNotification", [&](const platform::Notification &) { ++updates; });

    const auto first = signIn(*m_server, "ACCESS-1", "REFRESH-1");
    const auto second = signIn(*m_server, "ACCESS-2", "REFRESH-2");
    center.removeObserver(this);
    ASSERT_TRUE(first && second);
    // The same object is kept and updated, so code that still holds the member from the first
    // sign-in sees the new token as well.
    EXPECT_EQ(first, second);
    EXPECT_EQ(m_server->members().size(), 1);
    EXPECT_EQ(m_server->member(), second);
    EXPECT_EQ(TokenInfo::accessToken(second->tokenInfo()), "ACCESS-2");
    // Signing in again to a listed account is announced like a first sign-in, once for each of the
    // two.
    EXPECT_EQ(logins, 2);
    EXPECT_EQ(updates, 2);
    spin(100);
    const QByteArray stored = m_secrets->values.value(MemberTokenStore::keyFor("com.quiblet.test", account()));
    // The secret entry has to follow the second sign-in, or the next launch would restore the old
    // tokens.
    EXPECT_TRUE(stored.contains("REFRESH-2")) << stored.constData();
}

TEST_F(MemberAccounts, LogoutRemovesOnlyItsEntryKeepsTheCurrentKeyAndDeletesTheToken)
{
    const auto member = signIn(*m_server);
    const QString firstAccount = account();
    // account() now names the second member, so the first name was saved beforehand to tell the
    // two entries apart.
    m_account = QStringLiteral("other-") + firstAccount;
    const auto other = signIn(*m_server);
    ASSERT_TRUE(member && other);
    spin(100);
    int logouts = 0;
    platform::NotificationCenter::defaultCenter().addObserver(
        this, "OVMemberDidLogoutNotification", [&](const platform::Notification &) { ++logouts; });
    // The one signed in last is the current member, so this also tests what becomes of the current
    // selection.
    m_server->logoutMember(other);
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    spin(100);

    EXPECT_EQ(logouts, 1);
    EXPECT_FALSE(other->isActivity());
    // The remaining account is not promoted to current; the user has to sign in again.
    EXPECT_EQ(m_server->member(), nullptr);
    EXPECT_EQ(m_server->members().size(), 1);
    const QJsonObject file = readWithPython(StoredAccounts::path());
    // The file goes on naming the account that left. At the next launch that key matches no entry,
    // which gives no current member, as in the restore test above.
    EXPECT_EQ(file.value("current").toString(), m_account);
    EXPECT_EQ(file.value("members").toObject().keys(), QStringList{firstAccount});
    EXPECT_FALSE(m_secrets->values.contains(MemberTokenStore::keyFor("com.quiblet.test", m_account)));
    EXPECT_TRUE(m_secrets->values.contains(MemberTokenStore::keyFor("com.quiblet.test", firstAccount)));

    MemberOutcome outcome;
    other->fetchMemberInfoWithHander(outcome.handler());
    // There is no wait before this check, because a signed-out member answers inside the call and
    // sends no request.
    ASSERT_TRUE(outcome.done);
    EXPECT_EQ(outcome.error, MemberReply::signedOutError());
}

TEST_F(MemberAccounts, WithoutASecretServiceTheTokenLastsForThisRunOnly)
{
    // Set before signing in, so the tokens can never be stored; the sign-in itself must still
    // succeed.
    m_secrets->failing = true;
    const auto member = signIn(*m_server, "ACCESS-RUN", "REFRESH-RUN");
    ASSERT_TRUE(member);
    spin(100);
    EXPECT_EQ(TokenInfo::accessToken(member->tokenInfo()), "ACCESS-RUN");
    // The failed store must not lead to a copy on disk.
    EXPECT_EQ(filesHolding(qEnvironmentVariable("HOME"), "ACCESS-RUN"), QStringList{});
    OVServer next;
    ASSERT_TRUE(next.member());
    spin(200);
    // The account comes back from its file, but its token was held only in the first server's
    // member, so the new run starts without one.
    EXPECT_TRUE(next.member()->tokenInfo().isEmpty());
}

TEST_F(MemberAccounts, SignInRecordsGoToTheSharedKeychainList)
{
    struct Case {
        bool keepPassword;
        const char *name;   // null: the profile has none
    };
    // Both rounds use the same account. The first stores a name and no password, the second a
    // password and no name, so the second record must take the place of the first.
    for (const Case &c : {Case{false, "Someone"}, Case{true, nullptr}}) {
        m_service.clear();
        reply("POST", "/api/v2/verification/sign_in_member",
              signInReply(account(), "A", "R", c.name ? QLatin1String(c.name) : QString()));
        MemberOutcome outcome;
        m_server->loginWithAccount(account(), "pw&1", c.keepPassword, outcome.handler());
        ASSERT_TRUE(waitFor([&] { return outcome.done; }));
        spin(100);
        // The list is stored enciphered, and cipher turns the bytes back into JSON before they are
        // parsed.
        const QJsonArray list =
            QJsonDocument::fromJson(KeychainStore::cipher(m_secrets->values.value(KeychainStore::sharingMemberKey())))
                .array();
        ASSERT_EQ(list.size(), 1) << "the same account is replaced, not added";
        const QJsonObject record = list[0].toObject();
        EXPECT_EQ(record.value("Account").toString(), account());
        EXPECT_EQ(record.value("Name").toString(), c.name ? QLatin1String(c.name) : QString(""));
        EXPECT_EQ(record.value("RecordPassword").toBool(), c.keepPassword);
        // Without permission to keep the password the key itself must be missing, not just empty.
        EXPECT_EQ(record.contains("Password"), c.keepPassword);
        if (c.keepPassword) {
            EXPECT_EQ(record.value("Password").toString(), "pw&1");
        }
        EXPECT_DOUBLE_EQ(record.value("UpdateTime").toDouble(), m_now);
    }
}

TEST_F(MemberAccounts, SharedListUpdateMovesTheAccountToTheEndAndAddKeepsAKnownOne)
{
    bool done = false;
    // The stored list goes from a, to a and b, to b and the new a: an update drops the old record
    // of the account and appends the new one.
    KeychainStore::updateShareMemberInfo({{"Account", "a"}, {"UpdateTime", 30}});
    KeychainStore::updateShareMemberInfo({{"Account", "b"}, {"UpdateTime", 20}});
    KeychainStore::updateShareMemberInfo({{"Account", "a"}, {"UpdateTime", 40}, {"Name", "new"}});
    // The account b is already listed, so the add changes nothing and still reports success.
    KeychainStore::addShareMemberInfo({{"Account", "b"}, {"Name", "ignored"}}, [&](bool ok) {
        EXPECT_TRUE(ok);
        done = true;
    });
    // The updates are queued without callbacks. The add comes last in line, so its answer also
    // tells that they are done.
    ASSERT_TRUE(waitFor([&] { return done; }));
    const QJsonArray stored =
        QJsonDocument::fromJson(KeychainStore::cipher(m_secrets->values.value(KeychainStore::sharingMemberKey()))).array();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].toObject().value("Account").toString(), "b");
    // The name given to the add was not merged into the known record either.
    EXPECT_FALSE(stored[0].toObject().contains("Name"));
    EXPECT_EQ(stored[1].toObject().value("Name").toString(), "new");
    // The stored bytes are enciphered: no JSON in clear.
    EXPECT_FALSE(m_secrets->values.value(KeychainStore::sharingMemberKey()).contains("Account"));

    QVariantList all;
    bool listed = false;
    KeychainStore::allSharingMemberInfo([&](const QVariantList &records) {
        all = records;
        listed = true;
    });
    ASSERT_TRUE(waitFor([&] { return listed; }));
    ASSERT_EQ(all.size(), 2);
    // The listing puts a, updated at 40, before b at 20, which is the reverse of their stored
    // order.
    EXPECT_EQ(all[0].toMap().value("Account").toString(), "a");
}

TEST(MemberRecords, TokenExpiryIsAddedOnlyWhenAbsentAndValidityKeepsAnHour)
{
    const double now = 1000;
    // The lifetime is cut to whole seconds before it is added: 1000 + 7200 gives 8200, and the 0.9
    // is lost.
    const QVariantMap fresh = TokenInfo::stamped({{"expires_in", 7200.9}}, now);
    EXPECT_DOUBLE_EQ(fresh.value(TokenInfo::kExpireDateKey).toDouble(), now + 7200);
    // A date already present wins over expires_in. Stamping a stored token again would otherwise
    // push its expiry forward at each load.
    const QVariantMap kept = TokenInfo::stamped({{"expires_in", 7200}, {TokenInfo::kExpireDateKey, 5}}, now);
    EXPECT_DOUBLE_EQ(kept.value(TokenInfo::kExpireDateKey).toDouble(), 5);

    struct Case {
        double expiry;
        bool valid;
    };
    // A token counts as valid only with more than 3600 whole seconds left. With now at 1000, an
    // expiry of 4601 passes, while 4600 and 4600.9 do not, as the fraction is not counted.
    for (const Case &c : {Case{now + 3601, true}, Case{now + 3600, false}, Case{now + 3600.9, false},
                          Case{now + 1800, false}, Case{now + 7200, true}})
        EXPECT_EQ(TokenInfo::isValid({{TokenInfo::kExpireDateKey, c.expiry}}, now), c.valid) << c.expiry;
    // A lifetime without a date says nothing about when it began, so the token is not valid.
    EXPECT_FALSE(TokenInfo::isValid({{"expires_in", 7200}}, now));
}

TEST(MemberRecords, ServiceDatesNeedTheWholePattern)
{
    struct Case {
        const char *text;
        qint64 utcSeconds; // 0: no date
    };
    // The first two texts name the same instant, 10:20:30 at +0800 being 02:20:30 UTC, and so
    // share one number. The others each break one part: two digits of milliseconds, none at all,
    // month 13, a cut-off zone and an empty text.
    for (const Case &c : {Case{"2024-03-01T10:20:30.123+0800", 1709259630}, Case{"2024-03-01T02:20:30.000+0000", 1709259630},
                          Case{"2024-03-01T10:20:30.12+0800", 0}, Case{"2024-03-01T10:20:30+0800", 0},
                          Case{"2024-13-01T10:20:30.123+0800", 0}, Case{"2024-03-01T10:20:30.123+0", 0},
                          Case{"", 0}}) {
        const QDateTime date = MemberInfo::dateFromServiceText(QLatin1String(c.text));
        // An invalid date is mapped to 0 so that one comparison serves both kinds of case.
        EXPECT_EQ(date.isValid() ? date.toSecsSinceEpoch() : 0, c.utcSeconds) << c.text;
    }
}

TEST(MemberRecords, StoredRecordsAreOneLineBase64AndBadValuesGiveNothing)
{
    // Long enough that an encoder which wraps its lines would have to break it.
    const QVariantMap record{{"account", QString(200, QLatin1Char('x'))}};
    const QString text = StoredAccounts::encodeRecord(record);
    EXPECT_FALSE(text.contains(QLatin1Char('\n')));
    EXPECT_EQ(StoredAccounts::decodeRecord(text), record);
    // An empty record is stored as an empty text, the same form the token and cloud entries have
    // in the accounts file.
    EXPECT_EQ(StoredAccounts::encodeRecord({}), QString(""));
    for (const char *bad : {"", "not base64!", "bm90IGpzb24="})
        EXPECT_TRUE(StoredAccounts::decodeRecord(QLatin1String(bad)).isEmpty()) << bad;
}
