/*
 * Signs a member in against the scripted service and gives tests the means to script replies, run
 * calls and read back requests. SetUp points the fixture's own server and the shared one at that
 * service before the sign-in. Waiting means turning the main loop, for a completion in run and for
 * a thread in onWorker. Configuration changes go to both servers, which keeps them alike.
 */
#include "tests/member4/GroupedCallsFixture.h"

#include "app/member/OVServerConfig.h"

#include <QtCore/QJsonDocument>

#include <atomic>
#include <thread>

void GroupedCallsFixture::SetUp()
{
    MemberFixture::SetUp();
    if (HasFatalFailure()) return;
    MemberSettings settings = m_server->settings();
    settings.converterHost = m_service.baseUrl() + cv({});
    m_server->setSettings(settings);
    OVServer::server().setSettings(settings);
    OVServer::server().setConfig(m_server->config());
    m_member = signIn(*m_server);
    ASSERT_TRUE(m_member);
}

void GroupedCallsFixture::TearDown()
{
    // The member is released first, while the server it was signed in on still exists.
    m_member.reset();
    MemberFixture::TearDown();
}

MemberOutcome GroupedCallsFixture::run(const std::function<void(OVMember::Handler)> &call)
{
    MemberOutcome outcome;
    call(outcome.handler());
    EXPECT_TRUE(waitFor([&] { return outcome.done; }));
    return outcome;
}

bool GroupedCallsFixture::onWorker(const std::function<void()> &work)
{
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work();
        done = true;
    });
    // Joining at once would block the main loop that the work may depend on, so the loop turns
    // until done is set. After a timeout join still waits, since destroying a joinable thread ends
    // the program.
    const bool ended = waitFor([&] { return done.load(); });
    worker.join();
    return ended;
}

void GroupedCallsFixture::replyJson(const QString &method, const QString &path, const QJsonObject &body, int status,
                                    int times)
{
    QJsonObject rule{{"method", method},
                     {"path", path},
                     {"status", status},
                     {"headers", QJsonArray{QJsonArray{"Content-Type", "application/json"}}},
                     {"body", QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact))}};
    // Leaving the key out is what makes a rule unlimited, so 0 is not sent.
    if (times > 0) rule.insert("times", times);
    m_service.respond(rule);
}

void GroupedCallsFixture::setAppID(const QString &appID)
{
    const OVServerConfig config = m_server->config();
    // Builds a new configuration from the current one, with the application id as the one value
    // that differs.
    const OVServerConfig changed = OVServerConfig::configWithAppClientID(
        config.appClientID(), config.appClientSecret(), config.facebookID(), appID, config.bucketName());
    m_server->setConfig(changed);
    OVServer::server().setConfig(changed);
}

QJsonValue GroupedCallsFixture::values(const QJsonObject &record, const QString &where, const QString &key)
{
    return record.value(where).toObject().value(key);
}
