/*
 * Runs s3rver under node as a child process and learns its port from the line it prints when
 * ready. The constructor blocks until that line arrives, the process ends or a wait times out; the
 * port stays 0 in the last two cases, and isRunning tells callers which it was. The shared server
 * lives in a function-local static that a googletest environment empties after the tests, so its
 * process is stopped before static destruction.
 */
#include "tests/support/S3Server.h"
#include "tests/support/TestPaths.h"

#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace quiblet::test {
namespace {
constexpr int kStartTimeoutMs = 30000;
constexpr int kStopTimeoutMs = 10000;

// The static inside a function is created at first use, so it doesn't depend on the order in which
// files initialise their globals.
std::unique_ptr<S3Server> &sharedServer()
{
    static std::unique_ptr<S3Server> server;
    return server;
}

// Stops the shared server after the last test, while the application
// object still exists.
class SharedServerEnvironment : public testing::Environment {
public:
    void TearDown() override { sharedServer().reset(); }
};

// Registered during static initialisation, before the tests run. Googletest takes ownership of the
// environment, so nothing here deletes it.
[[maybe_unused]] testing::Environment *const sharedServerEnvironment =
    testing::AddGlobalTestEnvironment(new SharedServerEnvironment);
} // namespace

const QString S3Server::kDefaultBucket = QStringLiteral("quiblet-tests");

S3Server::S3Server(const QString &bucket)
    : m_bucket(bucket)
{
    if (!m_directory.isValid()) return;
    // s3rver's dependencies still use the hashes OpenSSL 3 keeps in its
    // legacy provider.
    const QStringList arguments{QStringLiteral("--openssl-legacy-provider"),
                                quiblet::test::sourcePath(QStringLiteral("tests/support/s3/node_modules/s3rver/bin/s3rver.js")),
                                QStringLiteral("--address"), QStringLiteral("127.0.0.1"),
                                QStringLiteral("--port"), QStringLiteral("0"),
                                QStringLiteral("--directory"), m_directory.path(),
                                QStringLiteral("--silent"),
                                QStringLiteral("--configure-bucket"), m_bucket};
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("node"), arguments);
    if (!m_process.waitForStarted(kStartTimeoutMs)) return;
    // It prints "S3rver listening on 127.0.0.1:<port>" once the bucket exists.
    static const QRegularExpression listening(QStringLiteral("^S3rver listening on 127\\.0\\.0\\.1:(\\d+)"));
    while (m_process.state() == QProcess::Running) {
        while (m_process.canReadLine()) {
            const QRegularExpressionMatch match = listening.match(QString::fromUtf8(m_process.readLine()));
            if (match.hasMatch()) {
                m_port = match.captured(1).toInt();
                return;
            }
        }
        // The limit is for each silent stretch, so output of any kind starts it afresh.
        if (!m_process.waitForReadyRead(kStartTimeoutMs)) return;
    }
}

S3Server::~S3Server()
{
    if (m_process.state() == QProcess::NotRunning) return;
    m_process.terminate();
    if (!m_process.waitForFinished(kStopTimeoutMs)) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

S3Server &S3Server::shared()
{
    std::unique_ptr<S3Server> &server = sharedServer();
    // Tests only whether the object exists. A server that failed to start is kept and returned as
    // it is, so callers need to check isRunning().
    if (!server) server = std::make_unique<S3Server>();
    return *server;
}

QString S3Server::endpoint() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

} // namespace quiblet::test
