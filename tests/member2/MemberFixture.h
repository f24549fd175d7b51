#pragma once
// A member server against the scripted service: fresh Caches and settings
// folders per test, the service as member, data-center and Graph host, a
// secret store in memory (or the given one), a test clock, and helpers that
// run the event loop until a completion came.

#include "app/member/OVMember.h"
#include "app/member/OVServer.h"

#include "tests/support/FakeService.h"
#include "tests/support/MemorySecretBackend.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

struct MemberOutcome {
    bool done = false;
    std::shared_ptr<OVMember> member;
    QVariantMap result;
    platform::Error error;

    OVMember::Handler handler()
    {
        return [this](const std::shared_ptr<OVMember> &m, const QVariantMap &r, const platform::Error &e) {
            done = true;
            member = m;
            result = r;
            error = e;
        };
    }
};

class MemberFixture : public ::testing::Test {
public:
    // Runs the event loop until `done` or 15 s.
    static bool waitFor(const std::function<bool()> &done, int timeoutMs = 15000);
    static void spin(int milliseconds);

protected:
    void SetUp() override;
    void TearDown() override;

    // A reply rule: JSON body for method and path.
    void reply(const QString &method, const QString &path, const QJsonObject &body, int status = 200,
               double delaySeconds = 0);
    // The records of requests to a path.
    QJsonArray requestsTo(const QString &path);

    static QJsonObject token(const QString &access, const QString &refresh, int expiresIn = 7200);
    // A sign-in reply for the account.
    static QJsonObject signInReply(const QString &account, const QString &access, const QString &refresh,
                                   const QString &name = QStringLiteral("Someone"));
    // A fresh account name per test (the freshness gate lives for the process).
    QString account() const { return m_account; }

    // Signs in through the server and returns the member (fails the test otherwise).
    std::shared_ptr<OVMember> signIn(OVServer &server, const QString &access = QStringLiteral("ACCESS-1"),
                                     const QString &refresh = QStringLiteral("REFRESH-1"));

    double m_now = 1700000000;
    std::unique_ptr<QTemporaryDir> m_folders;
    quiblet::test::FakeService m_service;
    std::shared_ptr<quiblet::test::MemorySecretBackend::Entries> m_secrets;
    std::unique_ptr<OVServer> m_server;
    QString m_account;
};
