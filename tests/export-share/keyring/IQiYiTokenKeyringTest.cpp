// The iQiYi token found in the user defaults moves into a real keyring
// (gnome-keyring in a private D-Bus session): secret-tool then finds it,
// and neither the defaults nor any file under the home folder holds it.

#include "app/export/share/IQiYiShare.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/FakeService.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

// The token is put in the defaults before the share object exists, so the upload starts with the
// token only in its old place. The fake service answers in place of the site, which lets the
// upload run to its end. Only then are the three places looked at: the keyring through
// secret-tool, the defaults, and the files on disk.
TEST(IQiYiTokenKeyring, ATokenInTheDefaultsMovesIntoTheKeyringOnce)
{
    // With no session bus, secret-tool would have no keyring to ask. Stopping here comes before
    // any token is written.
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"));
    quiblet::test::FakeService service;
    ASSERT_TRUE(service.isRunning());
    const QString ok = QStringLiteral(R"({"code": "A00000", "data": {"file_id": "F", "upload_url": "%1/chunks"}})")
                           .arg(service.baseUrl());
    // The upload_url in this body points back at the fake service, so what is sent there stays
    // local too.
    service.respond(QJsonObject{{"body", ok}});
    auto &defaults = platform::UserDefaults::standard();
    defaults.setObject(QStringLiteral("iQiYiAPIHost"), service.baseUrl());
    defaults.setObject(QStringLiteral("iQiYiUploadHost"), service.baseUrl());
    defaults.setObject(QStringLiteral("iQiYiClientID"), QStringLiteral("id"));
    defaults.setObject(QStringLiteral("iQiYiClientSecret"), QStringLiteral("secret"));
    // The share's clock is pinned to this value and the token ends at now + 7200, or
    // 1'800'007'200. It therefore has two hours left whatever the machine's date is.
    const double now = 1'800'000'000.0;
    defaults.setObject(QStringLiteral("iQiYiAccessToken"),
                       QVariantMap{{"access_token", "SECRET-TOKEN-42"}, {"refresh_token", "R"}, {"expires_in", now + 7200}});

    QTemporaryDir folder;
    const QString movie = folder.filePath(QStringLiteral("clip.mp4"));
    QFile file(movie);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1000, 'm'));
    file.close();
    auto share = std::make_shared<IQiYiShare>();
    share->setClock([now] { return now; });
    int finished = 0;
    // The callback only counts: the success flag is dropped, because the checks concern where the
    // token is kept.
    share->upload(movie, QStringLiteral("clip"), QString(), {}, [&finished](bool, const QVariantMap &) { ++finished; });
    const QDeadlineTimer deadline(30000);
    while (finished == 0 && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // A count of 0 means the 30 seconds ran out, and 2 would mean the upload reported its end
    // twice.
    ASSERT_EQ(finished, 1);

    const quiblet::test::ToolResult found = quiblet::test::runTool(
        QStringLiteral("secret-tool"),
        {QStringLiteral("lookup"), QStringLiteral("user"), QStringLiteral("iQiYiAccessToken"), QStringLiteral("server"),
         QStringLiteral("Quiblet")});
    ASSERT_TRUE(found.ok()) << found.err.constData();
    // The secret may be printed as it was given or in Base64; the plain form is tried first.
    // Trimming takes off a line end before decoding.
    const QByteArray stored = found.out.contains("SECRET-TOKEN-42") ? found.out : QByteArray::fromBase64(found.out.trimmed());
    EXPECT_TRUE(stored.contains("SECRET-TOKEN-42")) << found.out.constData();
    EXPECT_FALSE(defaults.objectForKey(QStringLiteral("iQiYiAccessToken")).isValid());
    // Written out before the scan, so that a token left in the defaults would show up in a file.
    defaults.synchronize();
    // Without QDir::Hidden the dot folders, where settings usually live, would be passed over.
    QDirIterator files(QDir::homePath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile candidate(files.next());
        if (candidate.size() > 4 * 1024 * 1024 || !candidate.open(QIODevice::ReadOnly)) continue;
        EXPECT_FALSE(candidate.readAll().contains("SECRET-TOKEN-42")) << candidate.fileName().toStdString();
    }
}
