// The storage the cloud tests run against: the shared s3rver of this
// executable keeps what our client puts, hands it back byte for byte, and
// answers a missing key the way S3 does.

#include "platform/net/S3Client.h"

#include "tests/support/S3Server.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using platform::net::S3Client;
using platform::net::S3ClientSettings;
using quiblet::test::S3Server;

namespace {

S3Client directClient(const S3Server &server)
{
    S3ClientSettings settings;
    settings.endpoint = server.endpoint();
    settings.pathStyle = true;
    settings.bucket = server.bucket();
    // The one account s3rver knows.
    settings.credentials = {QStringLiteral("S3RVER"), QStringLiteral("S3RVER"), QString()};
    settings.retryDelaysMs = {};
    return S3Client(settings);
}

TEST(S3Server, KeepsWhatIsPutAndAnswersMissingKeysWith404)
{
    S3Server &server = S3Server::shared();
    ASSERT_TRUE(server.isRunning());
    const S3Client client = directClient(server);
    QTemporaryDir dir;
    QByteArray data;
    for (int i = 0; i < 70000; ++i) data.append(static_cast<char>(i * 7 % 256));
    QFile upload(dir.filePath(QStringLiteral("upload")));
    ASSERT_TRUE(upload.open(QIODevice::WriteOnly));
    ASSERT_EQ(upload.write(data), data.size());
    upload.close();
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
    const QString key = QStringLiteral("server/77/clip é #1.bin");
    EXPECT_TRUE(S3Client::isSuccess(client.putFile(key, upload.fileName(), md5)));

    QFile download(dir.filePath(QStringLiteral("download")));
    ASSERT_TRUE(download.open(QIODevice::ReadWrite));
    EXPECT_TRUE(S3Client::isSuccess(client.getToFile(key, download)));
    download.close();
    ASSERT_TRUE(download.open(QIODevice::ReadOnly));
    EXPECT_EQ(download.readAll(), data);
    download.close();

    ASSERT_TRUE(download.open(QIODevice::ReadWrite));
    EXPECT_EQ(client.getToFile(QStringLiteral("server/77/missing"), download).statusCode, 404);
}

} // namespace
