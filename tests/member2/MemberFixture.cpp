/*
 * Builds a private world for each test and drives it from the main thread. SetUp points folders,
 * settings, secret store, reachability and clock at test values before it creates the server, and
 * TearDown removes the hooks that refer to the fixture. Tests script replies with reply(), start a
 * call, let waitFor() or spin() run the event loop so completions arrive, and then read what was
 * sent through requestsTo(). signIn() follows the same path and leaves the service cleared, so
 * rules belong after it.
 */
#include "tests/member2/MemberFixture.h"

#include "app/member/MemberClock.h"

#include "platform/foundation/SecretStore.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/Reachability.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QJsonDocument>

namespace {
// Counts for the whole process, not per fixture, so that a later test never reuses an account
// whose freshness keys may still be valid.
int g_accounts = 0;
} // namespace

void MemberFixture::SetUp()
{
    // A fatal failure here skips the test body, but TearDown still runs.
    ASSERT_TRUE(m_service.isRunning());
    m_folders = std::make_unique<QTemporaryDir>(qEnvironmentVariable("HOME") + QStringLiteral("/member2-XXXXXX"));
    qputenv("XDG_CACHE_HOME", (m_folders->path() + QStringLiteral("/cache")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (m_folders->path() + QStringLiteral("/config")).toUtf8());
    auto &defaults = platform::UserDefaults::standard();
    // The defaults object is shared between tests, so it is reloaded once the folders have moved
    // and before this test's values go in.
    defaults.reload();
    defaults.setObject(QStringLiteral("MemberServiceHost"), m_service.baseUrl());
    // The prefix sets data-center calls apart from member calls on the same service: the quota
    // request is recorded as /dc/user_info.
    defaults.setObject(QStringLiteral("DataCenterHost"), m_service.baseUrl() + QStringLiteral("/dc"));
    defaults.setObject(QStringLiteral("MemberClientID"), QStringLiteral("client-id"));
    defaults.setObject(QStringLiteral("MemberClientSecret"), QStringLiteral("client-secret"));
    defaults.setObject(QStringLiteral("FacebookAppID"), QStringLiteral("12345"));
    defaults.setObject(QStringLiteral("MemberAppID"), QStringLiteral("678"));
    defaults.setObject(QStringLiteral("memberKeychainKey"), QStringLiteral("com.quiblet.test.keychain.key.of.43.chars.."));
    defaults.setObject(QStringLiteral("bundleIdentifier"), QStringLiteral("com.quiblet.test"));
    defaults.setObject(QStringLiteral("FacebookAuthorizeURL"), m_service.baseUrl() + QStringLiteral("/dialog/oauth"));
    defaults.setObject(QStringLiteral("FacebookGraphURL"), m_service.baseUrl() + QStringLiteral("/graph"));
    // The fixture and the backend share these entries, so a test can read what was saved although
    // the store owns the backend.
    m_secrets = std::make_shared<quiblet::test::MemorySecretBackend::Entries>();
    platform::SecretStore::setShared(std::make_unique<platform::SecretStore>(
        std::make_unique<quiblet::test::MemorySecretBackend>(m_secrets)));
    platform::net::Reachability::setProbe([] { return true; });
    // Reads m_now at each call, so a test moves time by changing that field. The lambda holds this
    // fixture and must be removed in TearDown.
    MemberClock::set([this] { return m_now; });
    m_account = QStringLiteral("user%1@example.com").arg(++g_accounts);
    m_server = std::make_unique<OVServer>();
}

void MemberFixture::TearDown()
{
    // Let queued completions of this test run before its objects go.
    spin(50);
    // The server goes first, while the clock and the probe it may use are still in place.
    m_server.reset();
    MemberClock::set({});
    platform::net::Reachability::setProbe({});
}

bool MemberFixture::waitFor(const std::function<bool()> &done, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asks once more, so a condition met in the last round before the deadline still counts.
    return done();
}

// Runs for the full time whatever happens, which suits checks that nothing more arrives.
void MemberFixture::spin(int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void MemberFixture::reply(const QString &method, const QString &path, const QJsonObject &body, int status,
                          double delaySeconds)
{
    QJsonObject rule{{"method", method},
                     {"path", path},
                     {"status", status},
                     {"headers", QJsonArray{QJsonArray{"Content-Type", "application/json"}}},
                     {"body", QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact))}};
    // The delay is only part of the rule when asked for; it keeps a request open while the test
    // acts.
    if (delaySeconds > 0) rule.insert("delay", delaySeconds);
    m_service.respond(rule);
}

// Matches the exact path. Query parameters are recorded separately and play no part.
QJsonArray MemberFixture::requestsTo(const QString &path)
{
    QJsonArray matching;
    for (const QJsonValue &record : m_service.requests())
        if (record.toObject().value("path").toString() == path) matching.append(record);
    return matching;
}

QJsonObject MemberFixture::token(const QString &access, const QString &refresh, int expiresIn)
{
    return {{"access_token", access}, {"refresh_token", refresh}, {"token_type", "bearer"}, {"expires_in", expiresIn}};
}

QJsonObject MemberFixture::signInReply(const QString &account, const QString &access, const QString &refresh,
                                       const QString &name)
{
    QJsonObject profile{{"account", account}, {"email", account}, {"uuid", "u-1"}};
    // A null name leaves the field out of the profile, while an empty one is sent as an empty
    // string.
    if (!name.isNull()) profile.insert("name", name);
    return {{"code", 200}, {"data", token(access, refresh)}, {"userinfo", profile}};
}

std::shared_ptr<OVMember> MemberFixture::signIn(OVServer &server, const QString &access, const QString &refresh)
{
    m_service.clear();
    reply("POST", "/api/v2/verification/sign_in_member", signInReply(m_account, access, refresh));
    MemberOutcome outcome;
    server.loginWithAccount(m_account, QStringLiteral("pw"), false, outcome.handler());
    // EXPECT is used because gtest's ASSERT macros cannot return from a function with a result.
    EXPECT_TRUE(waitFor([&] { return outcome.done; }));
    EXPECT_TRUE(outcome.error.isNull()) << outcome.error.domain.toStdString();
    m_service.clear();
    return outcome.member;
}
