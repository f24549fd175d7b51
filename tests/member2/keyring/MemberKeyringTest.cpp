// A signed-in member's token in a real Secret Service (a private
// gnome-keyring, see run_in_keyring_session.sh), as secret-tool sees it, and
// nowhere in the files under $HOME.

#include "app/member/MemberTokenStore.h"
#include "app/member/OVServer.h"
#include "app/member/StoredAccounts.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/net/Reachability.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/FakeService.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDirIterator>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

TEST(MemberKeyring, TheTokenIsInTheSecretServiceAndInNoFile)
{
    // The lookups below go over the session bus, so the test stops here when it is started without
    // one, before it signs in.
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"));
    quiblet::test::FakeService service;
    ASSERT_TRUE(service.isRunning());
    auto &defaults = platform::UserDefaults::standard();
    // Host and bundle identifier are set before the server object exists. The same identifier goes
    // into keyFor below, because the lookup has to name exactly the key the token was stored
    // under.
    defaults.setObject("MemberServiceHost", service.baseUrl());
    defaults.setObject("bundleIdentifier", "com.quiblet.keyring");
    platform::net::Reachability::setProbe([] { return true; });
    const QJsonObject body{{"code", 200},
                           {"data", QJsonObject{{"access_token", "KEYRING-ACCESS"}, {"refresh_token", "KEYRING-REFRESH"},
                                                {"expires_in", 7200}}},
                           {"userinfo", QJsonObject{{"account", "k@example.com"}, {"name", "K"}}}};
    service.respond({{"path", "/api/v2/verification/sign_in_member"},
                     {"body", QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact))}});

    OVServer server;
    bool done = false;
    server.loginWithAccount("k@example.com", "pw", false,
                            [&](const std::shared_ptr<OVMember> &, const QVariantMap &, const platform::Error &error) {
                                EXPECT_TRUE(error.isNull());
                                done = true;
                            });
    // The sign-in is answered inside processEvents, so the loop has to keep turning. The lookup
    // starts once the completion has run and is repeated until it succeeds, which allows the token
    // to reach the keyring later than the completion.
    const QDeadlineTimer deadline(30000);
    // A run without arguments gives seen a value to report if the sign-in never completes.
    auto seen = quiblet::test::runTool("secret-tool", {});
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (!done) continue;
        seen = quiblet::test::runTool(
            "secret-tool", {"lookup", "user", MemberTokenStore::keyFor("com.quiblet.keyring", "k@example.com"), "server", "Quiblet"});
        if (seen.ok()) break;
    }
    ASSERT_TRUE(seen.ok()) << seen.err.constData();
    // The secret is base64 text around a JSON object; trimming drops the white space around the
    // tool's output before decoding.
    const QByteArray stored = QByteArray::fromBase64(seen.out.trimmed());
    EXPECT_EQ(QJsonDocument::fromJson(stored).object().value("refresh_token").toString(), "KEYRING-REFRESH");

    // Hidden is needed to reach dot directories such as .config, where applications usually keep
    // their files.
    QDirIterator it(qEnvironmentVariable("HOME"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    // Guards against an empty search: the absence of the tokens means something only if the walk
    // also reached the accounts file.
    bool sawAccountsFile = false;
    while (it.hasNext()) {
        const QString path = it.next();
        if (path == StoredAccounts::path()) sawAccountsFile = true;
        if (path.contains("/keyrings/")) continue; // the keyring's own (encrypted) store
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QByteArray bytes = file.readAll();
        EXPECT_FALSE(bytes.contains("KEYRING-ACCESS") || bytes.contains("KEYRING-REFRESH")) << path.toStdString();
    }
    EXPECT_TRUE(sawAccountsFile);
}
