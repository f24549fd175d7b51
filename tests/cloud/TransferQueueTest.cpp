// The transfer queue against the scripted service: stored keys passed over,
// downloads staged and moved only when every file is fetched, failures that
// move nothing, hostile keys that write nothing, and staged files reused
// without a request.

#include "app/cloud/TransferQueue.h"
#include "tests/cloud/StorageFixture.h"

#include "tests/support/FakeService.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>

#include <gtest/gtest.h>

using platform::net::S3Client;
using platform::net::S3ClientSettings;
using quiblet::test::FakeService;
using quiblet::test::QueueResult;
using quiblet::test::runQueue;

namespace {

// A client for the scripted service with bucket "b" in the path, so the key "u/p/f1" is requested
// as "/b/u/p/f1"; the rules and checks below spell paths that way.
std::shared_ptr<const S3Client> clientFor(const FakeService &service)
{
    S3ClientSettings settings;
    settings.endpoint = service.baseUrl();
    settings.pathStyle = true;
    settings.bucket = QStringLiteral("b");
    settings.credentials = {QStringLiteral("AKID"), QStringLiteral("secret"), QString()};
    // The tests count requests exactly, and a retry would add to the count.
    settings.retryDelaysMs = {};
    return std::make_shared<const S3Client>(settings);
}

QString md5Hex(const QByteArray &data) { return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex()); }

bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(TransferQueue, AnEmptyListFinishesAtOnce)
{
    FakeService service;
    TransferQueue queue(clientFor(service));
    // No key function is set, since an empty list has no path to look up.
    queue.downloadFiles({});
    const QueueResult result = runQueue(queue);
    EXPECT_EQ(result.finishedCount, 1);
    EXPECT_TRUE(result.success);
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST(TransferQueue, StoredKeysArePassedOverAndTheRestSent)
{
    FakeService service;
    ASSERT_TRUE(service.isRunning());
    QTemporaryDir dir;
    QStringList paths;
    for (int i = 0; i < 5; ++i) {
        paths.append(dir.filePath(QStringLiteral("f%1").arg(i)));
        ASSERT_TRUE(writeFile(paths.last(), QByteArray::number(i)));
    }
    const auto keyOf = [](const QString &path) { return QStringLiteral("u/p/") + QFileInfo(path).fileName(); };
    struct Row {
        const char *name;
        std::optional<QStringList> stored;
        int puts;
    };
    // With f1 and f3 stored, f0, f2 and f4 remain, which makes three PUTs. nullopt means the list
    // of stored keys is unknown, not empty, and then all five are sent.
    const Row rows[] = {{"two stored", QStringList{QStringLiteral("u/p/f1"), QStringLiteral("u/p/f3")}, 3},
                        {"loader failed", std::nullopt, 5}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The service is shared by the rows, so the requests of the row before must go or they
        // would be counted again.
        service.clear();
        TransferQueue queue(clientFor(service));
        queue.setKeyFunction(keyOf);
        queue.setStoredKeys(row.stored);
        queue.uploadFiles(paths);
        const QueueResult result = runQueue(queue);
        EXPECT_EQ(result.finishedCount, 1);
        EXPECT_TRUE(result.success);
        // The reported paths are the whole list, the files passed over included.
        EXPECT_EQ(result.paths, paths);
        EXPECT_EQ(service.requests().size(), row.puts);
    }
}

TEST(TransferQueue, AVanishedUploadFileFailsTheList)
{
    FakeService service;
    QTemporaryDir dir;
    TransferQueue queue(clientFor(service));
    queue.setKeyFunction([](const QString &) { return QStringLiteral("u/p/gone"); });
    // The folder exists and the key is well formed; only the file was never written. The failure
    // must still be reported once, not leave the caller waiting.
    queue.uploadFiles({dir.filePath(QStringLiteral("gone"))});
    const QueueResult result = runQueue(queue);
    EXPECT_EQ(result.finishedCount, 1);
    EXPECT_FALSE(result.success);
}

TEST(TransferQueue, AtMostThreeRunAndCancelPutsThemBackToWaiting)
{
    FakeService service;
    ASSERT_TRUE(service.isRunning());
    // Slow replies keep the first uploads in flight until cancel() is called; with quick ones the
    // queue could finish first.
    service.respond({{QStringLiteral("delay"), 3}});
    QTemporaryDir dir;
    QStringList paths;
    for (int i = 0; i < 5; ++i) {
        paths.append(dir.filePath(QStringLiteral("f%1").arg(i)));
        ASSERT_TRUE(writeFile(paths.last(), "x"));
    }
    TransferQueue queue(clientFor(service));
    queue.setKeyFunction([](const QString &path) { return QStringLiteral("u/p/") + QFileInfo(path).fileName(); });
    queue.uploadFiles(paths);
    int finishedCount = 0;
    // runQueue is no use here, as it waits for the very signal that must not come; the test counts
    // the signals itself.
    QObject::connect(&queue, &TransferQueue::finished, [&finishedCount] { ++finishedCount; });
    queue.start();
    // Read before any event loop runs, so start() itself has to fill every slot. Five files are
    // more than the limit, so some are left waiting.
    EXPECT_EQ(queue.inFlight(), TransferQueue::kMaxInFlight);
    QEventLoop loop;
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
    loop.exec();
    queue.cancel();
    for (int i = 0; i < paths.size(); ++i) EXPECT_EQ(queue.status(i), TransferQueue::Status::Waiting) << i;
    EXPECT_EQ(queue.progress(), 0.0);
    EXPECT_EQ(queue.inFlight(), 0);
    // Events run on after the cancel, so a late reply or a queued signal has its chance to arrive;
    // neither may make the queue report an end.
    QTimer::singleShot(500, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(finishedCount, 0);
}

struct DownloadRow {
    const char *name;
    int failingStatus;      // 0: every GET succeeds
    // Serves as the expected success and as the expected fate of the targets: all four new, or all
    // four still old.
    bool moves;
    bool unlisted = false;  // the third key is missing from a known list of stored keys
};

TEST(TransferQueue, DownloadsMoveOnlyWhenEveryFileIsFetched)
{
    const DownloadRow rows[] = {{"all fetched", 0, true},
                                {"one forbidden", 403, false},
                                {"one missing", 404, false},
                                {"one not in the known list", 0, false, true}};
    for (const DownloadRow &row : rows) {
        SCOPED_TRACE(row.name);
        FakeService service;
        ASSERT_TRUE(service.isRunning());
        QTemporaryDir dir;
        const QString caches = dir.filePath(QStringLiteral("caches"));
        QDir().mkpath(caches);
        QStringList targets;
        QHash<QString, QString> keys;
        QStringList stored;
        for (int i = 0; i < 4; ++i) {
            const QByteArray data = QByteArray("new ") + QByteArray::number(i);
            const QString target = dir.filePath(QStringLiteral("out/t%1").arg(i));
            // Old content lies in place first, so a target left alone can be told from one that
            // was emptied or removed.
            ASSERT_TRUE(writeFile(target, "old"));
            targets.append(target);
            // The key must carry the MD5 of the body served, because the queue checks what it
            // fetched against it. For i = 1 the body is "new 1" and the key "u/p/<md5 of it>_t1".
            keys.insert(target, QStringLiteral("u/p/%1_t%2").arg(md5Hex(data)).arg(i));
            if (i != 2) stored.append(keys.value(target));
            // Only the third file fails. The other three are answered with 200, so their old
            // content afterwards shows that fetched files were held back.
            const int status = (row.failingStatus != 0 && i == 2) ? row.failingStatus : 200;
            service.respond({{QStringLiteral("path"), QStringLiteral("/b/") + keys.value(target)},
                             {QStringLiteral("status"), status},
                             {QStringLiteral("body"), QString::fromLatin1(data)}});
        }
        TransferQueue queue(clientFor(service));
        queue.setCachesDirectory(caches);
        queue.setKeyFunction([&keys](const QString &path) { return keys.value(path); });
        // Other rows set no list, so a missing key shows only when the storage answers. With a
        // list the queue can fail the file without asking, which the loop over the requests
        // checks.
        if (row.unlisted) queue.setStoredKeys(stored);
        queue.downloadFiles(targets);
        const QueueResult result = runQueue(queue);
        EXPECT_EQ(result.finishedCount, 1);
        EXPECT_EQ(result.success, row.moves);
        if (row.unlisted) {
            for (const QJsonValue &request : service.requests())
                EXPECT_NE(request.toObject().value(QStringLiteral("path")).toString(), QStringLiteral("/b/") + keys.value(targets[2]));
        }
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(readFile(targets[i]), row.moves ? QByteArray("new ") + QByteArray::number(i) : QByteArray("old"));
        }
    }
}

TEST(TransferQueue, WrongBytesHostileKeysAndReusedStagedFiles)
{
    FakeService service;
    ASSERT_TRUE(service.isRunning());
    QTemporaryDir dir;
    const QString caches = dir.filePath(QStringLiteral("caches"));
    QDir().mkpath(caches);
    const QByteArray data("content");
    const QString goodKey = QStringLiteral("u/p/%1_a").arg(md5Hex(data));
    struct Row {
        const char *name;
        QString key;
        QByteArray staged;  // what lies staged for the key already (null: nothing)
        QByteArray served;  // what the storage answers
        bool success;
        int requests;
    };
    // In the second row the MD5 is right, but below caches "u/../.." climbs to the parent of
    // caches, so the key is refused before a request. The reuse row serves "tampered", so its
    // success can only come from the staged bytes. In the last row "stale" does not hash to the
    // key's MD5, so one request brings "content".
    const Row rows[] = {
        {"bytes do not match the key", goodKey, {}, "tampered", false, 1},
        {"parent segment", QStringLiteral("u/../../%1_a").arg(md5Hex(data)), {}, "tampered", false, 0},
        {"no md5", QStringLiteral("u/p/a"), {}, "tampered", false, 0},
        {"staged file reused", goodKey, data, "tampered", true, 0},
        {"staged bytes do not match the key: fetched again", goodKey, "stale", data, true, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        service.clear();
        service.respond({{QStringLiteral("body"), QString::fromLatin1(row.served)}});
        // Null and empty differ here: {} stages nothing, while an empty array that is not null
        // would stage an empty file.
        if (!row.staged.isNull()) {
            // The staged file lies at "<caches>/<key>". It has to be where the queue looks, or the
            // reuse row would send a request.
            ASSERT_TRUE(writeFile(caches + QLatin1Char('/') + row.key, row.staged));
        }
        const QString target = dir.filePath(QStringLiteral("target"));
        // Without this, the target moved by a successful row would still be there when a later row
        // expects none.
        QFile::remove(target);
        TransferQueue queue(clientFor(service));
        queue.setCachesDirectory(caches);
        queue.setKeyFunction([&row](const QString &) { return row.key; });
        queue.downloadFiles({target});
        const QueueResult result = runQueue(queue);
        EXPECT_EQ(result.success, row.success);
        EXPECT_EQ(service.requests().size(), row.requests);
        // After a failure the target must not exist, which readFile gives as an empty array.
        EXPECT_EQ(readFile(target), row.success ? data : QByteArray());
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("a"))));
    }
}

} // namespace
