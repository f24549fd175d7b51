// Sync jobs killed in the middle (SIGKILL to a process running the job while
// the proxy holds one transfer): killed mid-upload, the list stored before
// stays valid (it parses, names only objects that exist, and a download
// from it brings the old project back); killed mid-download, each project
// file is the old one or the new one, never a part, and the next download
// completes.

#include "tests/cloud-sync/SyncJobStorage.h"

#include "app/cloud/CloudFileEntry.h"
#include "app/cloud/CloudFileList.h"
#include "app/cloud/CloudObjectKeys.h"

#include "platform/foundation/UserDefaults.h"

#include "tests/support/ExternalTool.h"
#include "tests/support/TestPaths.h"

#include <QtCore/QDir>
#include <QtCore/QJsonDocument>
#include <QtCore/QProcess>
#include <QtCore/QThread>

class SyncJobKill : public SyncJobStorage {
protected:
    // Starts the child on the project with the given operation and kills it
    // once the proxy has received a request for `heldPath` (and a little
    // more, so a held reply's first bytes reach it). False when the child
    // never got there.
    bool killWhenHeld(const QString &operation, const VideoDataManager &project, const QString &heldPath)
    {
        const QString jobPath = m_root + QStringLiteral("/child-job.json");
        const QJsonObject job{{"operation", operation},
                              {"project", project.projectPath()},
                              {"account", account()},
                              {"syncedVersion", project.syncedVersion()},
                              {"userFolder", QLatin1String(kUserFolder)}};
        if (!writeAll(jobPath, QJsonDocument(job).toJson())) return false;
        // The child reads the settings from disk and signs in by itself.
        platform::UserDefaults::standard().synchronize();
        reply("POST", "/api/v2/verification/sign_in_member", signInReply(account(), "ACCESS-C", "REFRESH-C"));
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(quiblet::test::siblingExecutable(QStringLiteral("cloud_sync_child")), {jobPath});
        if (!child.waitForStarted()) return false;
        const bool held = waitFor(
            [&] {
                if (child.state() != QProcess::Running) return false;
                for (const QJsonValue &value : m_proxy->service().requests()) {
                    if (value.toObject().value("path").toString() == heldPath) return true;
                }
                return false;
            },
            30000);
        QThread::msleep(300);
        const bool running = child.state() == QProcess::Running;
        child.kill();
        child.waitForFinished();
        return held && running;
    }

    // The object key of a project file's bytes.
    QString keyOf(const QString &pid, const QString &recordPath, const QByteArray &bytes) const
    {
        return CloudObjectKeys::projectFileKey(QLatin1String(kUserFolder), pid, md5Of(bytes), recordPath);
    }
};

TEST_F(SyncJobKill, AKilledUploadLeavesTheOldListValid)
{
    const auto project = makeProject(QStringLiteral("Killed upload"));
    const QString pid = project->projectID();
    const QString folder = project->projectPath();
    replyStorageCredentials();
    ASSERT_TRUE(upload(*makeJob(), project).success);
    const QByteArray oldList = storedObject(listKey(pid));
    const QHash<QString, QByteArray> oldFiles = folderFiles(folder);

    // The changed sound's transfer never gets an answer.
    const QByteArray newSound(7000, 'n');
    ASSERT_TRUE(writeAll(folder + QStringLiteral("/sound.wav"), newSound));
    m_proxy->service().clear();
    m_proxy->service().respond({{"method", "PUT"},
                                {"path", proxyPath(keyOf(pid, QStringLiteral("sound.wav"), newSound))},
                                {"delay", 60},
                                {"drop", true}});
    ASSERT_TRUE(killWhenHeld(QStringLiteral("upload"), *project, proxyPath(keyOf(pid, QStringLiteral("sound.wav"), newSound))))
        << "the child never reached the held transfer";

    // The list is the one stored before, xmllint reads it, and every file
    // it names is stored.
    const QByteArray list = storedObject(listKey(pid));
    EXPECT_EQ(list, oldList);
    const QString listPath = m_root + QStringLiteral("/after-kill.xml");
    ASSERT_TRUE(writeAll(listPath, list));
    EXPECT_TRUE(quiblet::test::runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), listPath}).ok());
    const QList<QVariantMap> entries = CloudFileList::filesInfoWithXMLData(list);
    ASSERT_FALSE(entries.isEmpty());
    for (const QVariantMap &entry : entries) {
        const QString key = CloudObjectKeys::projectFileKey(QLatin1String(kUserFolder), pid,
                                                            entry.value(CloudFileEntry::md5Key).toString(),
                                                            entry.value(CloudFileEntry::filePathKey).toString());
        EXPECT_FALSE(storedObject(key).isEmpty()) << key.toStdString();
    }

    // A download from it brings the old project back.
    m_proxy->service().clear();
    m_service.clear();
    replyStorageCredentials();
    const auto placeholder = makePlaceholder(pid, project->modifiedVersion(), QStringLiteral("Killed upload back"));
    const SyncOutcome back = download(*makeJob(), placeholder);
    ASSERT_TRUE(back.success) << back.error.message().toStdString();
    const QHash<QString, QByteArray> restored = folderFiles(placeholder->projectPath());
    for (const QString &name : {QStringLiteral("pic.png"), QStringLiteral("sound.wav")})
        EXPECT_EQ(restored.value(name), oldFiles.value(name)) << name.toStdString();
    EXPECT_TRUE(m_proxy->problems().isEmpty()) << m_proxy->problems().join(QLatin1Char('\n')).toStdString();
}

TEST_F(SyncJobKill, AKilledDownloadLeavesWholeFilesAndTheNextOneCompletes)
{
    const auto project = makeProject(QStringLiteral("Killed download"));
    const QString pid = project->projectID();
    const QString folder = project->projectPath();
    replyStorageCredentials();
    ASSERT_TRUE(upload(*makeJob(), project).success);
    const QHash<QString, QByteArray> cloudFiles = folderFiles(folder);

    // Two media files changed here since; the cloud's sound arrives cut
    // short and then nothing more.
    QImage picture(30, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(folder + QStringLiteral("/pic.png")));
    ASSERT_TRUE(writeAll(folder + QStringLiteral("/sound.wav"), QByteArray(9000, 'l')));
    const QHash<QString, QByteArray> localFiles = folderFiles(folder);
    m_proxy->service().clear();
    const QString heldPath = proxyPath(keyOf(pid, QStringLiteral("sound.wav"), cloudFiles.value(QStringLiteral("sound.wav"))));
    m_proxy->service().respond({{"method", "GET"}, {"path", heldPath}, {"times", 1}, {"hold_after", 100}, {"hold", 60}});
    ASSERT_TRUE(killWhenHeld(QStringLiteral("download"), *project, heldPath)) << "the child never reached the held transfer";

    const QHash<QString, QByteArray> afterKill = folderFiles(folder);
    EXPECT_EQ(afterKill.size(), localFiles.size());
    for (auto it = afterKill.cbegin(); it != afterKill.cend(); ++it) {
        ASSERT_TRUE(localFiles.contains(it.key())) << "left behind: " << it.key().toStdString();
        EXPECT_TRUE(it.value() == localFiles.value(it.key()) || it.value() == cloudFiles.value(it.key()))
            << it.key().toStdString();
    }

    m_proxy->service().clear();
    m_service.clear();
    replyStorageCredentials();
    const SyncOutcome next = download(*makeJob(), project);
    ASSERT_TRUE(next.success) << next.error.message().toStdString();
    const QHash<QString, QByteArray> finished = folderFiles(folder);
    for (const QString &name : {QStringLiteral("pic.png"), QStringLiteral("sound.wav")})
        EXPECT_EQ(finished.value(name), cloudFiles.value(name)) << name.toStdString();
    EXPECT_TRUE(m_proxy->problems().isEmpty()) << m_proxy->problems().join(QLatin1Char('\n')).toStdString();
}
