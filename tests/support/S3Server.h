#pragma once
// An S3-compatible storage for the network tests: s3rver (tests/support/s3,
// installed by `npm ci` there) on 127.0.0.1 at a port the system picks,
// keeping its objects in a temporary folder, with one bucket made at start.
// The process ends with this object.
//
// `shared()` is the one server of a test executable: started at its first
// use and stopped once every test has run.

#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

namespace quiblet::test {

class S3Server {
public:
    static const QString kDefaultBucket;   // "quiblet-tests"

    explicit S3Server(const QString &bucket = kDefaultBucket);
    ~S3Server();
    S3Server(const S3Server &) = delete;
    S3Server &operator=(const S3Server &) = delete;

    static S3Server &shared();

    bool isRunning() const { return m_port > 0; }
    int port() const { return m_port; }
    // "http://127.0.0.1:<port>"; objects are addressed in path style.
    QString endpoint() const;
    QString bucket() const { return m_bucket; }
    // Where s3rver keeps the bucket's objects.
    QString dataDirectory() const { return m_directory.path(); }

private:
    QTemporaryDir m_directory;
    QProcess m_process;
    QString m_bucket;
    int m_port = 0;
};

} // namespace quiblet::test
