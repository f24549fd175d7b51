// A download killed in the middle (SIGKILL to a process running the queue
// while the proxy holds a reply halfway): every target is still the old
// file or the new one, and the rerun takes the files staged before the kill
// without fetching them again.

#include "app/cloud/TransferStaging.h"

#include "tests/cloud/StorageFixture.h"
#include "tests/support/TestPaths.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QThread>

#include <functional>

using platform::net::S3ClientSettings;
using namespace quiblet::test;

namespace {

// The child's job (see child/TransferChildMain.cpp).
QString writeChildJob(const QString &path, const S3ClientSettings &settings, const QString &caches, const Targets &targets)
{
    QJsonArray entries;
    for (const QString &target : targets.paths) {
        entries.append(QJsonObject{{QStringLiteral("target"), target}, {QStringLiteral("key"), targets.keys.value(target)}});
    }
    const QJsonObject job{{QStringLiteral("endpoint"), settings.endpoint},
                          {QStringLiteral("bucket"), settings.bucket},
                          {QStringLiteral("region"), settings.region},
                          {QStringLiteral("accessKey"), settings.credentials.accessKeyId},
                          {QStringLiteral("secretKey"), settings.credentials.secretAccessKey},
                          {QStringLiteral("token"), settings.credentials.sessionToken},
                          {QStringLiteral("caches"), caches},
                          {QStringLiteral("files"), entries}};
    return writeFile(path, QJsonDocument(job).toJson()) ? path : QString();
}

// Polls until `done` holds or 20 s pass.
bool waitFor(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 20000) return false;
        QThread::msleep(50);
    }
    return true;
}

QByteArray oldBytes(const QString &target) { return "old " + QFileInfo(target).fileName().toUtf8(); }

TEST_F(TransferStorage, AKilledDownloadLeavesWholeTargetsAndTheRerunTakesTheStagedFiles)
{
    const ProjectFiles files = numberedFiles(m_dir.filePath(QStringLiteral("project")), 4);
    ASSERT_TRUE(putAll(files));
    const QString caches = m_dir.filePath(QStringLiteral("caches"));
    ASSERT_TRUE(QDir().mkpath(caches));
    const Targets targets(files, m_dir.filePath(QStringLiteral("copy")));
    for (const QString &target : targets.paths) ASSERT_TRUE(writeFile(target, oldBytes(target)));
    // The last file's reply stops after its first bytes.
    const QString heldKey = targets.keys.value(targets.paths.last());
    m_proxy.service().clear();
    m_proxy.service().respond({{QStringLiteral("method"), QStringLiteral("GET")},
                               {QStringLiteral("path"), wirePath(heldKey)},
                               {QStringLiteral("times"), 1},
                               {QStringLiteral("hold_after"), 100},
                               {QStringLiteral("hold"), 60}});

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(quiblet::test::siblingExecutable(QStringLiteral("cloud_transfer_child")),
                {writeChildJob(m_dir.filePath(QStringLiteral("job.json")), m_proxy.clientSettings(), caches, targets)});
    ASSERT_TRUE(child.waitForStarted());
    const QString heldPartial = TransferStaging::partialPath(TransferStaging::cachePathWithDirectory(caches, heldKey));
    const bool holding = waitFor([&] {
        for (int i = 0; i + 1 < targets.paths.size(); ++i) {
            const QString staged = TransferStaging::cachePathWithDirectory(caches, targets.keys.value(targets.paths[i]));
            if (!TransferStaging::isStagedFile(staged)) return false;
        }
        return QFileInfo::exists(heldPartial) && recordPaths(m_proxy.requests(QStringLiteral("GET"))).contains(wirePath(heldKey));
    });
    // The held reply's first bytes reach the child meanwhile.
    QThread::msleep(300);
    child.kill();
    child.waitForFinished();
    ASSERT_TRUE(holding) << "the child never reached the held reply";

    for (const QString &target : targets.paths) {
        const QByteArray now = readFile(target);
        EXPECT_TRUE(now == oldBytes(target) || now == files.data.value(targets.keys.value(target))) << target.toStdString();
    }
    // Nothing half-written beside the targets.
    EXPECT_EQ(QDir(m_dir.filePath(QStringLiteral("copy"))).entryList(QDir::Files | QDir::Hidden).size(), targets.paths.size());

    m_proxy.service().clear();
    const QueueResult rerun = download(m_proxy.clientSettings(), targets, caches);
    EXPECT_TRUE(rerun.success);
    // Only the file that was cut short is fetched again.
    EXPECT_EQ(recordPaths(m_proxy.requests(QStringLiteral("GET"))), QStringList{wirePath(heldKey)});
    for (const QString &target : targets.paths) {
        EXPECT_EQ(readFile(target), files.data.value(targets.keys.value(target))) << target.toStdString();
    }
    EXPECT_EQ(m_proxy.problems(), QStringList());
}

} // namespace
