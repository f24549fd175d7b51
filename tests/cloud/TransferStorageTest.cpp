// The transfer queue against a real S3-compatible storage (s3rver) behind
// the checking proxy: the proxy refuses what S3 would, files go round byte
// for byte with every request's signature, token and Content-MD5 judged by
// botocore and hashlib, stored keys are not sent again, three transfers run
// at once, and a refused server fails the list fast.

#include "tests/cloud/StorageFixture.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>

using platform::net::S3Client;
using platform::net::S3ClientSettings;
using namespace quiblet::test;

namespace {

struct RefusalRow {
    const char *name;
    QString accessKey;      // empty: the proxy's own
    QString secret;
    QString token;
    QString region;
    bool otherMD5;          // Content-MD5 of other bytes
    int status;
    const char *problem;    // part of what the proxy reports; null: none
};

TEST_F(TransferStorage, TheProxyRefusesWhatTheStorageServiceWouldRefuse)
{
    const RefusalRow rows[] = {
        {"sound", {}, {}, {}, {}, false, 200, nullptr},
        {"wrong secret", {}, QStringLiteral("other secret"), {}, {}, false, 403, "signature does not match"},
        {"other access key", QStringLiteral("AKIDOTHER"), {}, {}, {}, false, 403, "access key"},
        {"wrong token", {}, {}, QStringLiteral("other-token"), {}, false, 403, "security token"},
        {"other region", {}, {}, {}, QStringLiteral("eu-west-1"), false, 403, "region"},
        {"Content-MD5 of other bytes", {}, {}, {}, {}, true, 400, "Content-MD5"},
    };
    for (const RefusalRow &row : rows) {
        SCOPED_TRACE(row.name);
        m_proxy.service().clear();
        S3ClientSettings settings = m_proxy.clientSettings();
        if (!row.accessKey.isEmpty()) settings.credentials.accessKeyId = row.accessKey;
        if (!row.secret.isEmpty()) settings.credentials.secretAccessKey = row.secret;
        if (!row.token.isEmpty()) settings.credentials.sessionToken = row.token;
        if (!row.region.isEmpty()) settings.region = row.region;
        const QByteArray data = QByteArray("refusal ") + row.name;
        const QString path = m_dir.filePath(QString::fromLatin1(row.name));
        ASSERT_TRUE(writeFile(path, data));
        const QString key = QStringLiteral("tester/%1/%2_%3").arg(project(), md5Hex(data), QString::fromLatin1(row.name));
        EXPECT_EQ(S3Client(settings).putFile(key, path, md5Hex(row.otherMD5 ? QByteArray("other") : data)).statusCode, row.status);
        const QString problems = m_proxy.problems().join(QLatin1Char('\n'));
        if (row.problem) {
            EXPECT_TRUE(problems.contains(QLatin1String(row.problem))) << problems.toStdString();
            EXPECT_FALSE(stored(key)) << "a refused request reached the storage";
        } else {
            EXPECT_TRUE(problems.isEmpty()) << problems.toStdString();
            EXPECT_EQ(stored(key), data);
        }
    }
}

TEST_F(TransferStorage, FiveFilesGoRoundByteForByte)
{
    const ProjectFiles files = makeFiles(m_dir.filePath(QStringLiteral("project")),
                                         {{QStringLiteral("empty.txt"), QByteArray()},
                                          {QStringLiteral("one"), QByteArray("\0", 1)},
                                          {QStringLiteral("clip é+1 (take 2).mov"), pattern(300 * 1024, 1)},
                                          {QStringLiteral("cover#?.png"), pattern(4096, 2)},
                                          {QStringLiteral("big.bin"), pattern(5 * 1024 * 1024 + 17, 3)}});
    ASSERT_EQ(files.paths.size(), 5);
    const QueueResult sent = upload(m_proxy.clientSettings(), files);
    EXPECT_EQ(sent.finishedCount, 1);
    EXPECT_TRUE(sent.success);
    EXPECT_EQ(sent.paths, files.paths);
    EXPECT_EQ(m_proxy.requests(QStringLiteral("PUT")).size(), 5);

    const Targets targets(files, m_dir.filePath(QStringLiteral("copy")));
    const QueueResult fetched = download(m_proxy.clientSettings(), targets, m_dir.filePath(QStringLiteral("caches")));
    EXPECT_EQ(fetched.finishedCount, 1);
    EXPECT_TRUE(fetched.success);
    EXPECT_EQ(fetched.paths, targets.paths);
    for (const QString &target : targets.paths) {
        SCOPED_TRACE(target.toStdString());
        EXPECT_TRUE(QFileInfo(target).isFile());
        EXPECT_EQ(readFile(target), files.data.value(targets.keys.value(target)));
    }
    EXPECT_EQ(m_proxy.requests(QStringLiteral("GET")).size(), 5);
    EXPECT_EQ(m_proxy.problems(), QStringList());
}

TEST_F(TransferStorage, ListedKeysAreNotSentAgain)
{
    const ProjectFiles files = numberedFiles(m_dir.path(), 5);
    const QStringList listed{files.keys.value(files.paths[1]), files.keys.value(files.paths[4])};
    const QueueResult result = upload(m_proxy.clientSettings(), files, listed);
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.paths, files.paths);
    QStringList expected;
    for (const int i : {0, 2, 3}) expected.append(wirePath(files.keys.value(files.paths[i])));
    QStringList sent = recordPaths(m_proxy.requests(QStringLiteral("PUT")));
    sent.sort();
    expected.sort();
    EXPECT_EQ(sent, expected);
    // The storage never got them.
    for (const QString &key : listed) EXPECT_FALSE(stored(key)) << key.toStdString();
    EXPECT_EQ(m_proxy.problems(), QStringList());
}

TEST_F(TransferStorage, ThreeTransfersRunAtOnceInEachDirection)
{
    const ProjectFiles files = numberedFiles(m_dir.filePath(QStringLiteral("project")), 7);
    const Targets targets(files, m_dir.filePath(QStringLiteral("copy")));
    // The uploads first: the downloads fetch what they stored.
    for (const char *method : {"PUT", "GET"}) {
        SCOPED_TRACE(method);
        m_proxy.service().clear();
        // Each request long enough for the queue to fill every slot.
        m_proxy.service().respond({{QStringLiteral("method"), QLatin1String(method)}, {QStringLiteral("delay"), 0.3}});
        const QueueResult result = qstrcmp(method, "PUT") == 0
            ? upload(m_proxy.clientSettings(), files)
            : download(m_proxy.clientSettings(), targets, m_dir.filePath(QStringLiteral("caches")));
        EXPECT_TRUE(result.success);
        EXPECT_EQ(m_proxy.requests(QLatin1String(method)).size(), 7);
        EXPECT_EQ(m_proxy.peakConcurrency(), TransferQueue::kMaxInFlight);
    }
    EXPECT_EQ(m_proxy.problems(), QStringList());
}

TEST_F(TransferStorage, ARefusedServerFailsWithinFiveSeconds)
{
    const ProjectFiles files = numberedFiles(m_dir.filePath(QStringLiteral("project")), 2);
    const Targets targets(files, m_dir.filePath(QStringLiteral("copy")));
    S3ClientSettings settings = m_proxy.clientSettings();
    // The retries and their waits as shipped, against a port nobody holds.
    settings.retryDelaysMs = S3ClientSettings().retryDelaysMs;
    {
        const FakeService closed;
        ASSERT_TRUE(closed.isRunning());
        settings.endpoint = closed.baseUrl();
    }
    for (const bool isUpload : {true, false}) {
        SCOPED_TRACE(isUpload ? "upload" : "download");
        QElapsedTimer clock;
        clock.start();
        const QueueResult result = isUpload ? upload(settings, files)
                                            : download(settings, targets, m_dir.filePath(QStringLiteral("caches")));
        // `runQueue` waits 200 ms after `finished` for a second one.
        EXPECT_LT(clock.elapsed() - 200, 5000);
        EXPECT_EQ(result.finishedCount, 1);
        EXPECT_FALSE(result.success);
    }
    for (const QString &target : targets.paths) EXPECT_FALSE(QFileInfo::exists(target));
}

} // namespace
