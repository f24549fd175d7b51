/*
 * Starts a FakeService with the proxy script loaded, then tells it which storage to forward to and
 * which credentials and region to check. The script's path travels in an environment variable that
 * is changed only around the service's start. clientSettings hands out the same credentials and
 * region, so a client built from it signs with what the proxy expects. The query methods ask the
 * service anew on each call and filter its records here.
 */
#include "tests/support/S3Proxy.h"

#include "tests/support/S3Server.h"
#include "tests/support/TestPaths.h"

#include <QtCore/QJsonArray>

namespace quiblet::test {

namespace {
const char kModeVariable[] = "QUIBLET_FAKE_SERVICE_HANDLERS";
}

platform::AwsSignatureV4::Credentials S3Proxy::testCredentials()
{
    return {QStringLiteral("AKIDQUIBLETTEST"), QStringLiteral("quiblet/Test+Secret=Key"),
            QStringLiteral("quiblet-test-token/with+symbols=")};
}

S3Proxy::S3Proxy(const S3Server &server, const platform::AwsSignatureV4::Credentials &credentials,
                 const QString &region)
    : m_bucket(server.bucket())
    , m_credentials(credentials)
    , m_region(region)
{
    // The service reads its modes when it starts.
    const QByteArray saved = qgetenv(kModeVariable);
    // Kept apart from the value because qgetenv returns an empty array both for an unset variable
    // and for one set to nothing.
    const bool wasSet = qEnvironmentVariableIsSet(kModeVariable);
    qputenv(kModeVariable, quiblet::test::sourcePath(QStringLiteral("tests/support/s3_proxy_service.py")).toLocal8Bit());
    // The child process inherits the environment as it starts, and the constructor waits for its
    // port line, so the variable can be put back straight afterwards.
    m_service = std::make_unique<FakeService>();
    if (wasSet) {
        qputenv(kModeVariable, saved);
    } else {
        qunsetenv(kModeVariable);
    }
    // The service object exists even on this path, so service() stays usable while isRunning()
    // reports false through m_configured.
    if (!server.isRunning()) return;
    const QJsonObject answer = m_service->command({{QStringLiteral("cmd"), QStringLiteral("s3proxy")},
                                                   {QStringLiteral("upstream"), server.endpoint()},
                                                   {QStringLiteral("access_key"), credentials.accessKeyId},
                                                   {QStringLiteral("secret_key"), credentials.secretAccessKey},
                                                   {QStringLiteral("token"), credentials.sessionToken},
                                                   {QStringLiteral("region"), region}});
    // A service that failed to start gives an empty answer, which leaves this false.
    m_configured = answer.value(QStringLiteral("ok")).toBool();
}

platform::net::S3ClientSettings S3Proxy::clientSettings() const
{
    platform::net::S3ClientSettings settings;
    settings.endpoint = m_service->baseUrl();
    settings.region = m_region;
    settings.pathStyle = true;
    settings.bucket = m_bucket;
    settings.credentials = m_credentials;
    settings.retryDelaysMs = {0, 0};
    return settings;
}

int S3Proxy::peakConcurrency()
{
    return m_service->command({{QStringLiteral("cmd"), QStringLiteral("concurrency")}}).value(QStringLiteral("peak")).toInt();
}

QStringList S3Proxy::problems()
{
    QStringList found;
    for (const QJsonValue &value : m_service->requests()) {
        const QJsonObject record = value.toObject();
        for (const QJsonValue &problem : record.value(QStringLiteral("s3_problems")).toArray()) {
            // One request can add several entries. A PUT to /b/k with two problems gives two
            // strings that both begin "PUT /b/k: ".
            found.append(QStringLiteral("%1 %2: %3")
                             .arg(record.value(QStringLiteral("method")).toString(),
                                  record.value(QStringLiteral("path")).toString(), problem.toString()));
        }
    }
    return found;
}

QJsonArray S3Proxy::requests(const QString &method)
{
    QJsonArray matching;
    for (const QJsonValue &value : m_service->requests()) {
        if (value.toObject().value(QStringLiteral("method")).toString() == method) matching.append(value);
    }
    return matching;
}

} // namespace quiblet::test
