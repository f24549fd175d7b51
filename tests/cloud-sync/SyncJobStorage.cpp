#include "tests/cloud-sync/SyncJobStorage.h"

#include "platform/foundation/UserDefaults.h"

#include "tests/support/S3ObjectList.h"
#include "tests/support/S3Server.h"

#include <QtCore/QUrl>

using quiblet::test::S3Proxy;
using quiblet::test::S3Server;

void SyncJobStorage::SetUp()
{
    SyncFixture::SetUp();
    if (HasFatalFailure()) return;
    // The storage is part of the test: without it the test fails.
    ASSERT_TRUE(S3Server::shared().isRunning()) << "s3rver did not start (scripts/deps installs it with npm ci in tests/support/s3)";
    m_proxy = std::make_unique<S3Proxy>(S3Server::shared());
    ASSERT_TRUE(m_proxy->isRunning());
    const auto settings = m_proxy->clientSettings();
    auto &defaults = platform::UserDefaults::standard();
    defaults.setObject(QStringLiteral("cloudStorageEndpoint"), settings.endpoint);
    defaults.setObject(QStringLiteral("MemberBucketName"), settings.bucket);
    m_client = std::make_unique<platform::net::S3Client>(settings);
    // The data center lists what really is in the bucket, two keys a page,
    // under the bucket name of the member's configuration.
    ASSERT_TRUE(quiblet::test::serveObjectList(m_service, S3Server::shared(), m_server->config().bucketName(),
                                               QLatin1String(kUserFolder), 2));
}

void SyncJobStorage::TearDown()
{
    platform::UserDefaults::standard().removeObjectForKey(QStringLiteral("MemberBucketName"));
    SyncFixture::TearDown();
}

void SyncJobStorage::replyStorageCredentials()
{
    const auto credentials = S3Proxy::testCredentials();
    replyDataCenter({{"access_key_id", credentials.accessKeyId},
                     {"secret_access_key", credentials.secretAccessKey},
                     {"session_token", credentials.sessionToken}},
                    ObjectList::Unscripted);
}

QString SyncJobStorage::proxyPath(const QString &key) const
{
    return QLatin1Char('/') + m_proxy->clientSettings().bucket + QLatin1Char('/')
        + QString::fromLatin1(QUrl::toPercentEncoding(key, "/"));
}

QStringList SyncJobStorage::storedKeys()
{
    const QString prefix = proxyPath({});
    QStringList keys;
    for (const QJsonValue &value : m_proxy->requests(QStringLiteral("PUT")))
        keys.append(QUrl::fromPercentEncoding(value.toObject().value("path").toString().mid(prefix.size()).toLatin1()));
    return keys;
}

QByteArray SyncJobStorage::storedObject(const QString &key)
{
    const auto response = m_client->send("GET", key);
    return platform::net::S3Client::isSuccess(response) ? response.body : QByteArray();
}
