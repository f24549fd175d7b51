// The sync job on a real S3-compatible storage (s3rver) behind the checking
// proxy, with the scripted service as data center: a round trip of a
// project with a picture clip, a sound, a picture from outside its folder
// and a name beyond ASCII; re-uploads that send nothing or one file; and a
// hostile list stored in the bucket that a download refuses, writing
// nothing. Every request's signature, token and Content-MD5 are checked.

#include "tests/cloud-sync/SyncFixture.h"

#include "app/cloud/CloudFileEntry.h"
#include "app/cloud/CloudFileList.h"
#include "app/cloud/CloudObjectKeys.h"
#include "app/cloud/ProjectCover.h"
#include "app/model/sources/OVSource.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/net/S3Client.h"

#include "tests/support/ExternalTool.h"
#include "tests/support/S3Proxy.h"
#include "tests/support/S3Server.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QUrl>

using quiblet::test::S3Proxy;
using quiblet::test::S3Server;

class SyncJobStorage : public SyncFixture {
protected:
    void SetUp() override
    {
        SyncFixture::SetUp();
        if (!S3Server::shared().isRunning()) GTEST_SKIP() << "s3rver is not installed (npm ci in tests/support/s3)";
        m_proxy = std::make_unique<S3Proxy>(S3Server::shared());
        ASSERT_TRUE(m_proxy->isRunning());
        const auto settings = m_proxy->clientSettings();
        auto &defaults = platform::UserDefaults::standard();
        defaults.setObject(QStringLiteral("cloudStorageEndpoint"), settings.endpoint);
        defaults.setObject(QStringLiteral("MemberBucketName"), settings.bucket);
        m_client = std::make_unique<platform::net::S3Client>(settings);
    }

    void TearDown() override
    {
        platform::UserDefaults::standard().removeObjectForKey(QStringLiteral("MemberBucketName"));
        SyncFixture::TearDown();
    }

    void replyStorageCredentials()
    {
        const auto credentials = S3Proxy::testCredentials();
        replyDataCenter({{"access_key_id", credentials.accessKeyId},
                         {"secret_access_key", credentials.secretAccessKey},
                         {"session_token", credentials.sessionToken}});
    }

    // The keys the proxy saw written, in arrival order, since the last clear.
    QStringList storedKeys()
    {
        const QString prefix = QLatin1Char('/') + m_proxy->clientSettings().bucket + QLatin1Char('/');
        QStringList keys;
        for (const QJsonValue &value : m_proxy->requests(QStringLiteral("PUT")))
            keys.append(QUrl::fromPercentEncoding(value.toObject().value("path").toString().mid(prefix.size()).toLatin1()));
        return keys;
    }

    QByteArray storedObject(const QString &key)
    {
        const auto response = m_client->send("GET", key);
        return platform::net::S3Client::isSuccess(response) ? response.body : QByteArray();
    }

    std::unique_ptr<S3Proxy> m_proxy;
    std::unique_ptr<platform::net::S3Client> m_client;
};

TEST_F(SyncJobStorage, ARoundTripKeepsEveryFileAndSendsOnlyWhatChanged)
{
    const QString name = QStringLiteral("Reise über Berge");
    const auto project = makeProject(name);
    const QString pid = project->projectID();
    const QString folder = project->projectPath();
    replyStorageCredentials();
    const SyncOutcome first = upload(*makeJob(), project);
    ASSERT_TRUE(first.success) << first.error.message().toStdString();
    EXPECT_TRUE(m_proxy->problems().isEmpty()) << m_proxy->problems().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(storedKeys().last(), listKey(pid));

    // The stored list reads in xmllint and names every local file.
    const QByteArray list = storedObject(listKey(pid));
    const QString listPath = m_root + QStringLiteral("/stored.xml");
    ASSERT_TRUE(writeAll(listPath, list));
    EXPECT_TRUE(quiblet::test::runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), listPath}).ok());
    EXPECT_EQ(CloudFileList::filesInfoWithXMLData(list).size(), storedKeys().size() - 1);

    struct Row {
        const char *name;
        QByteArray newSound; // empty: unchanged
    };
    for (const Row &row : {Row{"unchanged", {}}, Row{"the sound changed", QByteArray(5000, 'c')}}) {
        SCOPED_TRACE(row.name);
        if (!row.newSound.isEmpty()) {
            ASSERT_TRUE(writeAll(folder + QStringLiteral("/sound.wav"), row.newSound));
        }
        m_proxy->service().clear();
        const SyncOutcome again = upload(*makeJob(), project);
        ASSERT_TRUE(again.success) << again.error.message().toStdString();
        const QStringList expected = row.newSound.isEmpty()
            ? QStringList{}
            : QStringList{CloudObjectKeys::projectFileKey(QLatin1String(kUserFolder), pid, md5Of(row.newSound),
                                                          QStringLiteral("sound.wav")),
                          listKey(pid)};
        EXPECT_EQ(storedKeys(), expected);
    }
    // The old sound stays stored under its own key.
    EXPECT_EQ(storedObject(CloudObjectKeys::projectFileKey(QLatin1String(kUserFolder), pid, md5Of(QByteArray(3000, 's')),
                                                           QStringLiteral("sound.wav"))),
              QByteArray(3000, 's'));

    // Delete the project, then bring it back as a project only in the cloud.
    const QHash<QString, QByteArray> before = folderFiles(folder);
    const QString version = project->modifiedVersion();
    ASSERT_TRUE(QDir(folder).removeRecursively());
    auto placeholder = std::make_shared<VideoDataManager>(m_root + QStringLiteral("/tmp/") + pid);
    placeholder->setProjectID(pid);
    placeholder->setModifiedVersion({});
    placeholder->setSyncedVersion(version);
    placeholder->setCloudInfo({{QStringLiteral("project_name"), name}});
    const SyncOutcome back = download(*makeJob(), placeholder);
    ASSERT_TRUE(back.success) << back.error.message().toStdString();
    EXPECT_TRUE(m_proxy->problems().isEmpty()) << m_proxy->problems().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(placeholder->projectPath(), folder);
    const QHash<QString, QByteArray> after = folderFiles(folder);
    for (const QString &file : {QStringLiteral("pic.png"), QStringLiteral("sound.wav")})
        EXPECT_EQ(after.value(file), before.value(file)) << file.toStdString();
    EXPECT_EQ(after.value(QStringLiteral("Außen_shot.png")), readAll(m_outside + QStringLiteral("/shot.png")));
    for (const auto &source : placeholder->allSources())
        EXPECT_TRUE(source->filePath().startsWith(folder + QLatin1Char('/'))) << source->filePath().toStdString();
    EXPECT_EQ(placeholder->modifiedVersion(), version);
}

TEST_F(SyncJobStorage, AHostileListInTheBucketWritesNothing)
{
    const QByteArray bytes = "planted";
    for (const char *hostile : {"../x", "a/b", ".."}) {
        SCOPED_TRACE(hostile);
        const auto project = makeProject(QStringLiteral("Hostile %1").arg(QString::fromLatin1(hostile).size()));
        project->setSyncedVersion(project->modifiedVersion());
        const QString pid = project->projectID();
        const QList<QVariantMap> entries{CloudFileEntry::entry(QStringLiteral("quiblet.plist"), md5Of(bytes), bytes.size()),
                                         CloudFileEntry::entry(QString::fromLatin1(hostile), md5Of(bytes), bytes.size())};
        const QString listFile = m_root + QStringLiteral("/hostile.xml");
        const QByteArray list = CloudFileList::xmlDataWithFilesInfo(entries, QStringLiteral("1"));
        ASSERT_TRUE(writeAll(listFile, list));
        ASSERT_TRUE(platform::net::S3Client::isSuccess(m_client->putFile(listKey(pid), listFile, md5Of(list))));
        const QHash<QString, QByteArray> before = folderFiles(project->projectPath());
        m_service.clear();
        replyStorageCredentials();
        const SyncOutcome outcome = download(*makeJob(), project);
        EXPECT_FALSE(outcome.success);
        EXPECT_FALSE(outcome.error.isNull());
        EXPECT_EQ(folderFiles(project->projectPath()), before);
        EXPECT_FALSE(QFileInfo::exists(m_projects + QStringLiteral("/x")));
        EXPECT_FALSE(QFileInfo::exists(m_root + QStringLiteral("/data/x")));
    }
}
