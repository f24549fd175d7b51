/*
 * Test bytes are written to disk, named by keys that carry their MD5, and moved through a transfer
 * queue or a plain client. ProjectFiles leads from path to key to bytes; Targets puts the same
 * keys under new paths, and both give the queue a lookup function. upload and download set up a
 * fresh queue and pass it to runQueue, which starts it and spins a local event loop until it
 * finishes. Files go in through the proxy, while stored() reads them back straight from the
 * server, so a check leaves no record at the proxy.
 */
#include "tests/cloud/StorageFixture.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>

using platform::net::S3Client;
using platform::net::S3ClientSettings;

namespace quiblet::test {

QString md5Hex(const QByteArray &data) { return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex()); }

bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// A missing file and an empty one both give an empty array, so compare with bytes that are not
// empty.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray pattern(int size, int seed)
{
    QByteArray data(size, Qt::Uninitialized);
    // The seed changes the starting state and the top byte of each step is kept: seed 0 begins
    // with byte 5, seed 1 with byte 4. The unsigned arithmetic wraps at 32 bits, so a seed gives
    // the same bytes on each run.
    quint32 state = 2166136261u ^ static_cast<quint32>(seed);
    for (char &byte : data) {
        state = state * 16777619u + 12345u;
        byte = static_cast<char>(state >> 24);
    }
    return data;
}

TransferQueue::KeyFunction ProjectFiles::keyFunction() const
{
    return [keys = keys](const QString &path) { return keys.value(path); };
}

Targets::Targets(const ProjectFiles &files, const QString &folder)
{
    for (const QString &path : files.paths) {
        // Only the file name survives, so "/p/f0.bin" becomes "<folder>/f0.bin". Project files
        // need distinct names, or two would share one target and one key.
        paths.append(folder + QLatin1Char('/') + QFileInfo(path).fileName());
        keys.insert(paths.last(), files.keys.value(path));
    }
}

TransferQueue::KeyFunction Targets::keyFunction() const
{
    return [keys = keys](const QString &path) { return keys.value(path); };
}

QueueResult runQueue(TransferQueue &queue)
{
    QueueResult result;
    QEventLoop loop;
    QObject::connect(&queue, &TransferQueue::finished, &loop, [&](bool success, const QStringList &paths) {
        ++result.finishedCount;
        result.success = success;
        result.paths = paths;
        QTimer::singleShot(200, &loop, &QEventLoop::quit);
    });
    // A queue that never finishes ends the wait after a minute with finishedCount 0 and success
    // false, so the test fails instead of hanging.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    queue.start();
    // The signal can arrive inside start(); the loop is then skipped, together with the extra 200
    // ms.
    if (result.finishedCount == 0) loop.exec();
    return result;
}

QueueResult upload(const S3ClientSettings &settings, const ProjectFiles &files, const std::optional<QStringList> &storedKeys)
{
    TransferQueue queue(std::make_shared<const S3Client>(settings));
    queue.setKeyFunction(files.keyFunction());
    queue.setStoredKeys(storedKeys);
    queue.uploadFiles(files.paths);
    return runQueue(queue);
}

QueueResult download(const S3ClientSettings &settings, const Targets &targets, const QString &caches)
{
    QDir().mkpath(caches);
    TransferQueue queue(std::make_shared<const S3Client>(settings));
    queue.setCachesDirectory(caches);
    queue.setKeyFunction(targets.keyFunction());
    queue.downloadFiles(targets.paths);
    return runQueue(queue);
}

QStringList recordPaths(const QJsonArray &records)
{
    QStringList list;
    for (const QJsonValue &record : records) list.append(record.toObject().value(QStringLiteral("path")).toString());
    return list;
}

void TransferStorage::SetUp()
{
    ASSERT_TRUE(S3Server::shared().isRunning()) << "s3rver did not start (scripts/deps runs npm ci in tests/support/s3)";
    ASSERT_TRUE(m_proxy.isRunning());
    ASSERT_TRUE(m_dir.isValid());
}

QString TransferStorage::project()
{
    return QString::fromLatin1(testing::UnitTest::GetInstance()->current_test_info()->name());
}

ProjectFiles TransferStorage::makeFiles(const QString &folder, const QList<QPair<QString, QByteArray>> &contents) const
{
    ProjectFiles files;
    for (const auto &[name, data] : contents) {
        const QString path = folder + QLatin1Char('/') + name;
        if (!writeFile(path, data)) return {};
        // The three-argument arg() fills all places in one pass, so a "%1" inside a name stays as
        // it is.
        const QString key = QStringLiteral("tester/%1/%2_%3").arg(project(), md5Hex(data), name);
        files.paths.append(path);
        files.keys.insert(path, key);
        files.data.insert(key, data);
    }
    return files;
}

ProjectFiles TransferStorage::numberedFiles(const QString &folder, int count) const
{
    QList<QPair<QString, QByteArray>> contents;
    // The test's name at the end makes the bytes, and so the MD5 in the key, differ between tests;
    // f3.bin has 1003 bytes plus that name.
    for (int i = 0; i < count; ++i) contents.append({QStringLiteral("f%1.bin").arg(i), pattern(1000 + i, i) + project().toUtf8()});
    return makeFiles(folder, contents);
}

bool TransferStorage::putAll(const ProjectFiles &files)
{
    const S3Client client(m_proxy.clientSettings());
    for (const QString &path : files.paths) {
        const QString key = files.keys.value(path);
        if (!S3Client::isSuccess(client.putFile(key, path, md5Hex(files.data.value(key))))) return false;
    }
    return true;
}

std::optional<QByteArray> TransferStorage::stored(const QString &key) const
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("object")));
    if (!file.open(QIODevice::ReadWrite)) return std::nullopt;
    // Bucket and region stay the proxy's; endpoint and account must change together, since the
    // request now goes to s3rver itself.
    S3ClientSettings settings = m_proxy.clientSettings();
    settings.endpoint = S3Server::shared().endpoint();
    // The one account s3rver knows.
    settings.credentials = {QStringLiteral("S3RVER"), QStringLiteral("S3RVER"), QString()};
    if (!S3Client::isSuccess(S3Client(settings).getToFile(key, file))) return std::nullopt;
    // Reading has to start at the beginning, wherever the download left the position.
    file.seek(0);
    return file.readAll();
}

QString TransferStorage::wirePath(const QString &key) const
{
    return QString::fromLatin1(platform::AwsSignatureV4::encodedPath(QLatin1Char('/') + m_proxy.clientSettings().bucket
                                                                     + QLatin1Char('/') + key));
}

} // namespace quiblet::test
