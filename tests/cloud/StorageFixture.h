#pragma once
// What the tests of the transfer queue against the real storage share: the
// executable's s3rver with a checking proxy per test, project files with
// their keys, download targets for them, and queues run to their end.

#include "app/cloud/TransferQueue.h"

#include "tests/support/S3Proxy.h"
#include "tests/support/S3Server.h"

#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace quiblet::test {

QString md5Hex(const QByteArray &data);
bool writeFile(const QString &path, const QByteArray &data);
QByteArray readFile(const QString &path);

// Files of a cloud project and their keys, "tester/<project>/<md5>_<name>".
struct ProjectFiles {
    QStringList paths;
    QHash<QString, QString> keys;     // path -> key
    QHash<QString, QByteArray> data;  // key -> bytes

    TransferQueue::KeyFunction keyFunction() const;
};

// Download targets "<folder>/<file name>" for project files, with their keys.
struct Targets {
    QStringList paths;
    QHash<QString, QString> keys;     // target -> key

    Targets(const ProjectFiles &files, const QString &folder);
    TransferQueue::KeyFunction keyFunction() const;
};

struct QueueResult {
    int finishedCount = 0;
    bool success = false;
    QStringList paths;
};

// Starts the queue and waits for `finished` (and 200 ms more, in which a
// second one would arrive).
QueueResult runQueue(TransferQueue &queue);
QueueResult upload(const platform::net::S3ClientSettings &settings, const ProjectFiles &files,
                   const std::optional<QStringList> &storedKeys = std::nullopt);
// Downloads into the targets, staging in `caches` (made when missing).
QueueResult download(const platform::net::S3ClientSettings &settings, const Targets &targets, const QString &caches);

// The paths of records, in order.
QStringList recordPaths(const QJsonArray &records);

class TransferStorage : public testing::Test {
protected:
    void SetUp() override;

    // Each test its own project in the one bucket: the test's name.
    static QString project();
    // `count` small files, each its own bytes, in `folder`.
    ProjectFiles numberedFiles(const QString &folder, int count) const;
    ProjectFiles makeFiles(const QString &folder, const QList<QPair<QString, QByteArray>> &contents) const;
    // Puts every file into the storage through the proxy.
    bool putAll(const ProjectFiles &files);
    // What the storage holds under `key`, read past the proxy; nullopt when nothing.
    std::optional<QByteArray> stored(const QString &key) const;
    // "/<bucket>/<key>" encoded once, as the proxy records the path.
    QString wirePath(const QString &key) const;

    QTemporaryDir m_dir;
    S3Proxy m_proxy{S3Server::shared()};
};

// Bytes that differ from seed to seed and along the data.
QByteArray pattern(int size, int seed);

} // namespace quiblet::test
