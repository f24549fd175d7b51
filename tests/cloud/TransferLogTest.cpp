// What the transfers log, with every quiblet category on, through retried
// failures, a dropped connection and a refusal: never the secret key, the
// session token or a request's signature.

#include "tests/cloud/StorageFixture.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QMutex>
#include <QtCore/QUrl>

using platform::net::S3ClientSettings;
using namespace quiblet::test;

namespace {

// Every message Qt logs while it is alive, from any thread, with every
// quiblet category switched on.
class LogCapture {
public:
    LogCapture()
    {
        // The lines are static and outlive a capture, so each new one empties them before its
        // handler goes in. Two captures alive at once would share and clear the same list.
        const QMutexLocker lock(&s_mutex);
        s_lines.clear();
        QLoggingCategory::setFilterRules(QStringLiteral("quiblet.*=true"));
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    static QStringList lines()
    {
        const QMutexLocker lock(&s_mutex);
        return s_lines;
    }

private:
    // Qt takes a plain function pointer here, hence the static list and mutex. The previous
    // handler is not called, so captured messages do not reach the usual output.
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        const QMutexLocker lock(&s_mutex);
        s_lines.append(message);
    }

    QtMessageHandler m_previous = nullptr;
    static inline QMutex s_mutex;
    static inline QStringList s_lines;
};

// faultRule("PUT", "status", 503) gives {"method": "PUT", "times": 1, "status": 503}: one request
// meets the fault, and the repeated one can succeed.
QJsonObject faultRule(const char *method, const char *fault, const QJsonValue &value)
{
    return {{QStringLiteral("method"), QLatin1String(method)}, {QStringLiteral("times"), 1}, {QLatin1String(fault), value}};
}

TEST_F(TransferStorage, TheLogShowsNoSecretTokenOrSignature)
{
    const ProjectFiles files = numberedFiles(m_dir.filePath(QStringLiteral("project")), 3);
    const Targets targets(files, m_dir.filePath(QStringLiteral("copy")));
    QStringList lines;
    {
        const LogCapture capture;
        m_proxy.service().respond(faultRule("PUT", "status", 503));
        m_proxy.service().respond(faultRule("PUT", "drop", true));
        EXPECT_TRUE(upload(m_proxy.clientSettings(), files).success);
        m_proxy.service().respond(faultRule("GET", "status", 429));
        EXPECT_TRUE(download(m_proxy.clientSettings(), targets, m_dir.filePath(QStringLiteral("caches"))).success);
        S3ClientSettings wrong = m_proxy.clientSettings();
        wrong.credentials.secretAccessKey = QStringLiteral("another secret");
        // The fresh caches folder keeps files staged by the download before from standing in for
        // the requests that must be refused.
        EXPECT_FALSE(download(wrong, targets, m_dir.filePath(QStringLiteral("caches2"))).success);
        // Copied while the capture is alive, so the checks below, which may log themselves, work
        // on a fixed list.
        lines = LogCapture::lines();
    }
    ASSERT_FALSE(lines.isEmpty()) << "nothing was logged, so nothing was checked";
    const auto credentials = S3Proxy::testCredentials();
    QStringList secrets{credentials.secretAccessKey, credentials.sessionToken, QStringLiteral("another secret"),
                        QStringLiteral("Signature="), QStringLiteral("Credential=")};
    for (const QJsonValue &record : m_proxy.service().requests()) {
        const QString authorization = recordHeader(record.toObject(), QStringLiteral("Authorization"));
        // Takes what follows "Signature=", so the bare signature is found even when logged without
        // its label. A header without that label gives an empty string.
        secrets.append(authorization.section(QStringLiteral("Signature="), 1));
    }
    for (const QString &line : lines) {
        for (const QString &secret : secrets) {
            // Every line contains the empty string, so an empty entry would fail them all.
            if (secret.isEmpty()) continue;
            EXPECT_FALSE(line.contains(secret)) << line.toStdString();
            // Catches a secret logged as part of a URL, where characters such as "/" or "+" appear
            // percent-encoded.
            EXPECT_FALSE(line.contains(QString::fromLatin1(QUrl::toPercentEncoding(secret)))) << line.toStdString();
        }
    }
}

} // namespace
