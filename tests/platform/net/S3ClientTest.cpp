// The storage client against the scripted service: path-style URLs with the
// key encoded once, signed uploads with Content-MD5 and the session token,
// downloads into files, which replies are retried, and multipart uploads
// under the same key.

#include "platform/net/HttpClient.h"
#include "platform/net/S3Client.h"

#include "tests/support/FakeService.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using platform::net::HttpClient;
using platform::net::HttpResponse;
using platform::net::S3Client;
using platform::net::S3ClientSettings;
using quiblet::test::FakeService;
using quiblet::test::recordBody;
using quiblet::test::recordHeader;

namespace {

// Checks S3Client by the requests that reach a FakeService: how an upload is addressed and signed,
// how often a failed try is repeated, and how a large file is split. Each test takes its settings
// from settingsFor and changes them only where it needs to. The two entries in retryDelaysMs allow
// two retries, so a request goes out at most three times, and they are short to keep the tests
// fast.
S3ClientSettings settingsFor(const FakeService &service)
{
    S3ClientSettings settings;
    settings.endpoint = service.baseUrl();
    settings.pathStyle = true;
    settings.bucket = QStringLiteral("quibletvideo");
    settings.credentials = {QStringLiteral("AKIDEXAMPLE"), QStringLiteral("secret-key"), QStringLiteral("session-token")};
    settings.retryDelaysMs = {10, 20};
    return settings;
}

// Returns a null string if opening fails or the write falls short. The file is closed on return,
// so the client reads the complete content.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &data)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) return {};
    return path;
}

// putFile takes the digest as hex, whereas the Content-MD5 header carries the same 16 bytes in
// base64. The tests therefore compute both forms.
QString md5Hex(const QByteArray &data) { return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex()); }

TEST(S3Client, PutsAreSignedWithContentMD5AndTheToken)
{
    FakeService service;
    ASSERT_TRUE(service.isRunning());
    QTemporaryDir dir;
    const QByteArray data("clip bytes");
    const QString path = writeFile(dir, QStringLiteral("clip.mov"), data);
    const S3Client client(settingsFor(service));
    // The name holds the characters that need care: the space must arrive as %20, é as %C3%A9 and
    // + as %2B, while the slashes of the key stay. Encoding twice would show up as %2520 in the
    // target.
    const HttpResponse response = client.putFile(QStringLiteral("user/77/%1_clip é+1.mov").arg(md5Hex(data)), path, md5Hex(data));
    ASSERT_TRUE(S3Client::isSuccess(response));
    const QJsonArray received = service.requests();
    ASSERT_EQ(received.size(), 1);
    const QJsonObject record = received.first().toObject();
    EXPECT_EQ(record.value(QStringLiteral("target")).toString(),
              QStringLiteral("/quibletvideo/user/77/%1_clip%20%C3%A9%2B1.mov").arg(md5Hex(data)));
    EXPECT_EQ(recordBody(record), data);
    EXPECT_EQ(recordHeader(record, QStringLiteral("Content-MD5")),
              QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toBase64()));
    // The signature does not cover a hash of the body. Content-MD5 ties the body to the request
    // instead, which is why it has to be among the signed headers checked below.
    EXPECT_EQ(recordHeader(record, QStringLiteral("x-amz-content-sha256")), QStringLiteral("UNSIGNED-PAYLOAD"));
    EXPECT_EQ(recordHeader(record, QStringLiteral("x-amz-security-token")), QStringLiteral("session-token"));
    const QString authorization = recordHeader(record, QStringLiteral("Authorization"));
    // settingsFor names no region, so us-east-1 is what the client signs with when none is given.
    EXPECT_TRUE(authorization.contains(QStringLiteral("/us-east-1/s3/aws4_request")));
    EXPECT_TRUE(authorization.contains(QStringLiteral("content-md5")));
    EXPECT_TRUE(authorization.contains(QStringLiteral("x-amz-security-token")));
    EXPECT_FALSE(authorization.contains(QStringLiteral("secret-key")));
}

struct RetryRow {
    const char *name;
    QJsonObject failingReply;
    int requests;          // how many requests arrive in all
    bool succeeds;
};

TEST(S3Client, TransportErrors5xxAnd429AreRetriedTwiceOthersNever)
{
    // "times" limits how many requests get the failing reply; after that the service answers with
    // its default success. With 503 twice, tries one and two fail and the third succeeds, 3
    // requests in all. Without "times" the 500 lasts through all three tries. A 403 or 404 ends
    // after one request, since trying again would not change it.
    const RetryRow rows[] = {
        {"503 then success", {{QStringLiteral("status"), 503}, {QStringLiteral("times"), 2}}, 3, true},
        {"always 500", {{QStringLiteral("status"), 500}}, 3, false},
        {"429 once", {{QStringLiteral("status"), 429}, {QStringLiteral("times"), 1}}, 2, true},
        {"dropped twice", {{QStringLiteral("drop"), true}, {QStringLiteral("times"), 2}}, 3, true},
        {"403", {{QStringLiteral("status"), 403}}, 1, false},
        {"404", {{QStringLiteral("status"), 404}}, 1, false},
    };
    for (const RetryRow &row : rows) {
        SCOPED_TRACE(row.name);
        // A new service for each row keeps both the scripted failures and the request count from
        // carrying over.
        FakeService service;
        ASSERT_TRUE(service.isRunning());
        service.respond(row.failingReply);
        QTemporaryDir dir;
        QFile target(dir.filePath(QStringLiteral("get.bin")));
        ASSERT_TRUE(target.open(QIODevice::ReadWrite));
        const HttpResponse response = S3Client(settingsFor(service)).getToFile(QStringLiteral("user/1/a"), target);
        EXPECT_EQ(S3Client::isSuccess(response), row.succeeds);
        EXPECT_EQ(service.requests().size(), row.requests);
        // Closing flushes what is still buffered, so the second QFile below sees the final
        // content.
        target.close();
        QFile read(target.fileName());
        ASSERT_TRUE(read.open(QIODevice::ReadOnly));
        // The reply of a failed try never stays in the file.
        EXPECT_EQ(read.readAll(), row.succeeds ? QByteArray("OK") : QByteArray());
    }
}

TEST(S3Client, AVanishedUploadFileFailsWithoutARequest)
{
    FakeService service;
    ASSERT_TRUE(service.isRunning());
    QTemporaryDir dir;
    // The directory is new, so the path names no file, and the error has to come up before
    // anything is sent.
    const HttpResponse response = S3Client(settingsFor(service)).putFile(QStringLiteral("k"), dir.filePath(QStringLiteral("gone")),
                                                                        QString(32, QLatin1Char('0')));
    EXPECT_EQ(response.error.code, HttpClient::kFileError);
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST(S3Client, LargeFilesGoInPartsUnderTheSameKey)
{
    FakeService service;
    ASSERT_TRUE(service.isRunning());
    // Only the first POST gets the upload id. The POST that completes the upload falls through to
    // the default reply.
    service.respond({{QStringLiteral("method"), QStringLiteral("POST")}, {QStringLiteral("times"), 1},
                     {QStringLiteral("body"), QStringLiteral("<InitiateMultipartUploadResult><UploadId>up-1</UploadId></InitiateMultipartUploadResult>")}});
    // Each part needs an ETag in its reply, because S3 expects the tags back in the completing
    // request.
    service.respond({{QStringLiteral("method"), QStringLiteral("PUT")},
                     {QStringLiteral("headers"), QJsonArray{QJsonArray{QStringLiteral("ETag"), QStringLiteral("\"e\"")}}}});
    QTemporaryDir dir;
    const QByteArray data("0123456789");
    const QString path = writeFile(dir, QStringLiteral("big.mov"), data);
    S3ClientSettings settings = settingsFor(service);
    // With 10 bytes, a threshold of 4 and parts of 4, the file goes out as 4 + 4 + 2. One POST to
    // start, three PUTs and one POST to complete make the 5 requests expected below.
    settings.multipartThresholdBytes = 4;
    settings.partBytes = 4;
    ASSERT_TRUE(S3Client::isSuccess(S3Client(settings).putFile(QStringLiteral("user/1/big.mov"), path, md5Hex(data))));
    const QJsonArray received = service.requests();
    ASSERT_EQ(received.size(), 5);
    QByteArray joined;
    for (int i = 0; i < 5; ++i) {
        const QJsonObject record = received[i].toObject();
        EXPECT_EQ(record.value(QStringLiteral("path")).toString(), QStringLiteral("/quibletvideo/user/1/big.mov"));
        // Request 0 starts the upload and request 4 completes it. Part numbers begin at 1, so for
        // the requests between them the index is also the part number.
        if (i >= 1 && i <= 3) {
            joined += recordBody(record);
            EXPECT_EQ(record.value(QStringLiteral("query")).toString(), QStringLiteral("partNumber=%1&uploadId=up-1").arg(i));
            // Each part carries the digest of its own bytes, not the one of the whole file that
            // was passed to putFile.
            EXPECT_EQ(recordHeader(record, QStringLiteral("Content-MD5")),
                      QString::fromLatin1(QCryptographicHash::hash(recordBody(record), QCryptographicHash::Md5).toBase64()));
        }
    }
    // The parts are joined in order of arrival, so this also shows that "0123", "4567" and "89"
    // were sent in sequence without gap or overlap.
    EXPECT_EQ(joined, data);
    EXPECT_EQ(received[0].toObject().value(QStringLiteral("query")).toString(), QStringLiteral("uploads="));
    EXPECT_TRUE(recordBody(received[4].toObject()).contains("<PartNumber>3</PartNumber>"));
}

} // namespace
