#include "platform/net/AwsSignatureV4.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/TestPaths.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QUrlQuery>

#include <gtest/gtest.h>

#include <map>

using platform::AwsSignatureV4;
using AwsCredentials = AwsSignatureV4::Credentials;

namespace {

// The example account of the storage service's signing documentation.
const AwsCredentials exampleAccount{QStringLiteral("AKIAIOSFODNN7EXAMPLE"),
                                    QStringLiteral("wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY"), QString()};
const QString exampleHost = QStringLiteral("examplebucket.s3.amazonaws.com");
const QByteArray emptyBodyHash = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

QDateTime exampleTime()
{
    return QDateTime(QDate(2013, 5, 24), QTime(0, 0), Qt::UTC);
}

QByteArray headerValue(const AwsSignatureV4::HeaderList &headers, const QByteArray &name)
{
    for (const auto &[key, value] : headers) {
        if (key.toLower() == name.toLower()) return value;
    }
    return {};
}

struct PublishedExample {
    const char *name;
    AwsSignatureV4::Request request;
    QByteArray authorization;
};

// The header-signed examples of the documentation, with their published
// Authorization headers.
TEST(AwsSignatureV4, MatchesThePublishedHeaderExamples)
{
    const QList<PublishedExample> examples{
        {"GET object with a range",
         {"GET", exampleHost, QStringLiteral("/test.txt"), {}, {{"Range", "bytes=0-9"}}, {}},
         "AWS4-HMAC-SHA256 Credential=AKIAIOSFODNN7EXAMPLE/20130524/us-east-1/s3/aws4_request,"
         "SignedHeaders=host;range;x-amz-content-sha256;x-amz-date,"
         "Signature=f0e8bdb87c964420e857bd35b5d6ed310bd44f0170aba48dd91039c6036bdb41"},
        {"PUT object with a character to encode in the key",
         {"PUT", exampleHost, QStringLiteral("/test$file.text"), {},
          {{"Date", "Fri, 24 May 2013 00:00:00 GMT"}, {"x-amz-storage-class", "REDUCED_REDUNDANCY"}},
          "44ce7dd67c959e0d3524ffac1771dfbba87d2b6b4b4e99e42034a8b803f8b072"},
         "AWS4-HMAC-SHA256 Credential=AKIAIOSFODNN7EXAMPLE/20130524/us-east-1/s3/aws4_request,"
         "SignedHeaders=date;host;x-amz-content-sha256;x-amz-date;x-amz-storage-class,"
         "Signature=98ad721746da40c64f1a55b78f14c238d841ea1380cd77a1b5971af0ece108bd"},
        {"GET bucket lifecycle (a parameter without value)",
         {"GET", exampleHost, QStringLiteral("/"), {{QStringLiteral("lifecycle"), QString()}}, {}, {}},
         "AWS4-HMAC-SHA256 Credential=AKIAIOSFODNN7EXAMPLE/20130524/us-east-1/s3/aws4_request,"
         "SignedHeaders=host;x-amz-content-sha256;x-amz-date,"
         "Signature=fea454ca298b7da1c68078a5d1bdbfbbe0d65c699e0f91ac7a200a0136783543"},
        {"list objects (parameters given out of order)",
         {"GET", exampleHost, QStringLiteral("/"),
          {{QStringLiteral("prefix"), QStringLiteral("J")}, {QStringLiteral("max-keys"), QStringLiteral("2")}}, {}, {}},
         "AWS4-HMAC-SHA256 Credential=AKIAIOSFODNN7EXAMPLE/20130524/us-east-1/s3/aws4_request,"
         "SignedHeaders=host;x-amz-content-sha256;x-amz-date,"
         "Signature=34b48302e7b5fa45bde8084f4b7868a86f0a534bc59db6670ed5711ef69dc6f7"},
    };
    const AwsSignatureV4 signer(exampleAccount);
    for (const PublishedExample &example : examples) {
        SCOPED_TRACE(example.name);
        const auto headers = signer.signedHeaders(example.request, exampleTime());
        EXPECT_EQ(headerValue(headers, "Authorization"), example.authorization);
        EXPECT_EQ(headerValue(headers, "x-amz-date"), "20130524T000000Z");
        EXPECT_TRUE(headerValue(headers, "x-amz-security-token").isEmpty());
    }
}

// The intermediate steps of the GET example as the documentation prints them.
TEST(AwsSignatureV4, GetExampleStepsMatchTheDocumentation)
{
    const AwsSignatureV4 signer(exampleAccount);
    const AwsSignatureV4::Request request{"GET", exampleHost, QStringLiteral("/test.txt"), {}, {{"Range", "bytes=0-9"}}, {}};
    const QByteArray canonical = signer.canonicalRequest(request, exampleTime());
    EXPECT_EQ(canonical, "GET\n/test.txt\n\nhost:examplebucket.s3.amazonaws.com\nrange:bytes=0-9\n"
                         "x-amz-content-sha256:" + emptyBodyHash + "\nx-amz-date:20130524T000000Z\n\n"
                         "host;range;x-amz-content-sha256;x-amz-date\n" + emptyBodyHash);
    EXPECT_EQ(signer.stringToSign(canonical, exampleTime()),
              "AWS4-HMAC-SHA256\n20130524T000000Z\n20130524/us-east-1/s3/aws4_request\n"
              "7344ae5b7ee6c3e7e6b0fe0640412a37625d1fbfff95c48bbb2dc43964946972");
}

TEST(AwsSignatureV4, MatchesThePublishedPresignedExample)
{
    const AwsSignatureV4 signer(exampleAccount);
    const AwsSignatureV4::Request request{"GET", exampleHost, QStringLiteral("/test.txt"), {}, {}, {}};
    EXPECT_EQ(signer.presignedUrl(request, exampleTime(), 86400),
              "https://examplebucket.s3.amazonaws.com/test.txt?X-Amz-Algorithm=AWS4-HMAC-SHA256"
              "&X-Amz-Credential=AKIAIOSFODNN7EXAMPLE%2F20130524%2Fus-east-1%2Fs3%2Faws4_request"
              "&X-Amz-Date=20130524T000000Z&X-Amz-Expires=86400&X-Amz-SignedHeaders=host"
              "&X-Amz-Signature=aeeed9bbccd4d02ee5c0109b86d86835f995330da4c265957d157751f604d404");
}

TEST(AwsSignatureV4, EncodesEachKeySegmentOnce)
{
    const struct {
        QString path;
        QByteArray encoded;
    } rows[] = {
        {QStringLiteral("/user/77/0123_quiblet.plist"), "/user/77/0123_quiblet.plist"},
        {QStringLiteral("/user/77/a b+c=d&e~f.mov"), "/user/77/a%20b%2Bc%3Dd%26e~f.mov"},
        {QStringLiteral("/user/77/100%.png"), "/user/77/100%25.png"},           // never decoded first
        {QStringLiteral("/user/77/%41.png"), "/user/77/%2541.png"},
        {QString::fromUtf8("/user/77/Ferien_\xC3\xA9t\xC3\xA9.mov"), "/user/77/Ferien_%C3%A9t%C3%A9.mov"},
        {QString::fromUtf8("/\xE6\x97\x85\xE8\xA1\x8C/x"), "/%E6%97%85%E8%A1%8C/x"},
        {QStringLiteral("user/77/x"), "/user/77/x"},
        {QStringLiteral("/"), "/"},
        {QString(), "/"},
    };
    for (const auto &row : rows) EXPECT_EQ(AwsSignatureV4::encodedPath(row.path), row.encoded) << row.path.toStdString();
}

TEST(AwsSignatureV4, SignerSetsItsOwnDateHashAndTokenHeaders)
{
    const AwsSignatureV4 signer({QStringLiteral("AKID"), QStringLiteral("secret"), QStringLiteral("token/+=")});
    const AwsSignatureV4::Request request{
        "GET", exampleHost, QStringLiteral("/k"), {},
        {{"X-Amz-Date", "19990101T000000Z"}, {"x-amz-security-token", "stale"}, {"Authorization", "old"}}, {}};
    const auto headers = signer.signedHeaders(request, exampleTime());
    std::multimap<QByteArray, QByteArray> byName;
    for (const auto &[name, value] : headers) byName.insert({name.toLower(), value});
    EXPECT_EQ(byName.count("x-amz-date"), 1u);
    EXPECT_EQ(byName.find("x-amz-date")->second, "20130524T000000Z");
    EXPECT_EQ(byName.count("x-amz-security-token"), 1u);
    EXPECT_EQ(byName.find("x-amz-security-token")->second, "token/+=");
    EXPECT_EQ(byName.count("authorization"), 1u);
    EXPECT_TRUE(byName.find("authorization")->second.contains(
        "SignedHeaders=host;x-amz-content-sha256;x-amz-date;x-amz-security-token,"));
    EXPECT_EQ(byName.find("x-amz-content-sha256")->second, emptyBodyHash);
}

struct BotocoreCase {
    const char *name;
    AwsCredentials credentials;
    QString region;
    AwsSignatureV4::Request request;
    int presignExpires = 0;
};

QJsonObject caseAsJson(const BotocoreCase &row, const QDateTime &time)
{
    QJsonArray query;
    for (const auto &[name, value] : row.request.query) query.append(QJsonArray{name, value});
    QJsonObject headers;
    for (const auto &[name, value] : row.request.headers) headers.insert(QString::fromUtf8(name), QString::fromUtf8(value));
    return QJsonObject{
        {"method", QString::fromLatin1(row.request.method)},
        {"host", row.request.host},
        {"path", row.request.path},
        {"query", query},
        {"headers", headers},
        {"accessKey", row.credentials.accessKeyId},
        {"secretKey", row.credentials.secretAccessKey},
        {"token", row.credentials.sessionToken},
        {"region", row.region},
        {"time", time.toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"))},
        {"unsignedPayload", row.request.payloadHash == AwsSignatureV4::unsignedPayload},
        {"presignExpires", row.presignExpires},
    };
}

// botocore writes ", " between the Authorization fields, the documentation
// (and we) ",": the storage accepts both.
QString normalisedValue(const QString &name, const QString &value)
{
    if (name.compare(QLatin1String("Authorization"), Qt::CaseInsensitive) != 0) return value;
    QString normalised = value;
    return normalised.replace(QStringLiteral(", "), QStringLiteral(","));
}

std::map<QString, QString> lowerCaseMap(const QJsonObject &object)
{
    std::map<QString, QString> result;
    for (auto it = object.begin(); it != object.end(); ++it)
        result[it.key().toLower()] = normalisedValue(it.key(), it.value().toString());
    return result;
}

std::map<QString, QString> lowerCaseMap(const AwsSignatureV4::HeaderList &headers)
{
    std::map<QString, QString> result;
    for (const auto &[name, value] : headers) {
        const QString key = QString::fromUtf8(name);
        result[key.toLower()] = normalisedValue(key, QString::fromUtf8(value));
    }
    return result;
}

// Path and decoded query pairs of a presigned URL (botocore orders the
// parameters differently).
std::pair<QString, std::multimap<QString, QString>> urlParts(const QByteArray &url)
{
    const QUrl parsed = QUrl::fromEncoded(url, QUrl::StrictMode);
    std::multimap<QString, QString> pairs;
    for (const auto &[name, value] : QUrlQuery(parsed.query(QUrl::FullyEncoded)).queryItems(QUrl::FullyDecoded))
        pairs.insert({name, value});
    return {parsed.path(QUrl::FullyEncoded), pairs};
}

// Temporary credentials, non-ASCII and awkward keys, query parameters and
// unsigned uploads, signed by botocore and by us, header for header.
TEST(AwsSignatureV4, AgreesWithBotocore)
{
    const AwsCredentials temporary{QStringLiteral("ASIAEXAMPLETEMPORARY"), QStringLiteral("tmp/Secret+Key=0123456789abcdef"),
                                   QStringLiteral("FwoGZXIvYXdzEJr//////////wEaDK+token=with/slashes")};
    const QString host = QStringLiteral("quibletvideo.s3.amazonaws.com");
    const QByteArray contentMd5 = "1B2M2Y8AsgTpgAmY7PhCfg==";
    const QList<BotocoreCase> cases{
        {"GET with a session token", temporary, QStringLiteral("us-east-1"),
         {"GET", host, QStringLiteral("/u1/230101120000123/0123456789abcdef0123456789abcdef_quiblet.plist"), {}, {}, {}}},
        {"GET of a non-ASCII key with a range", temporary, QStringLiteral("eu-central-1"),
         {"GET", host, QString::fromUtf8("/u1/77/0123456789abcdef0123456789abcdef_Urlaub \xC3\xA9t\xC3\xA9 \xE6\x97\x85.mov"),
          {}, {{"Range", "bytes=100-"}}, {}}},
        {"list with query parameters to encode", temporary, QStringLiteral("us-east-1"),
         {"GET", host, QStringLiteral("/"),
          {{QStringLiteral("list-type"), QStringLiteral("2")},
           {QStringLiteral("prefix"), QString::fromUtf8("u1/77/a b+c \xC3\xBC")},
           {QStringLiteral("continuation-token"), QStringLiteral("1/x+y==")},
           {QStringLiteral("delimiter"), QStringLiteral("/")}},
          {}, {}}},
        {"PUT of a file, unsigned payload with Content-MD5", temporary, QStringLiteral("us-east-1"),
         {"PUT", host, QStringLiteral("/u1/77/d41d8cd98f00b204e9800998ecf8427e_Movies_clip (1)+[2].mov"), {},
          {{"Content-MD5", contentMd5}, {"Content-Type", "application/octet-stream"}, {"Content-Length", "0"}},
          AwsSignatureV4::unsignedPayload}},
        {"PUT with long-term keys and a value to trim", exampleAccount, QStringLiteral("us-east-1"),
         {"PUT", exampleHost, QStringLiteral("/folder/~tilde's file!.txt"), {},
          {{"Content-MD5", contentMd5}, {"x-amz-meta-note", "  two   spaces  "}}, AwsSignatureV4::unsignedPayload}},
        {"presigned GET with a session token", temporary, QStringLiteral("us-east-1"),
         {"GET", host, QString::fromUtf8("/u1/77/0123456789abcdef0123456789abcdef_\xC3\xA9t\xC3\xA9 1.png"),
          {{QStringLiteral("response-content-type"), QStringLiteral("image/png")}}, {}, {}},
         900},
    };
    const QDateTime time(QDate(2026, 12, 17), QTime(8, 30, 5), Qt::UTC);
    QJsonArray input;
    for (const BotocoreCase &row : cases) input.append(caseAsJson(row, time));

    const auto result = quiblet::test::runTool(
        quiblet::test::systemPython(), {quiblet::test::sourcePath(QStringLiteral("tests/cloud/botocore_sign.py"))},
        QJsonDocument(input).toJson());
    ASSERT_TRUE(result.ok()) << result.err.toStdString();
    const QJsonArray answers = QJsonDocument::fromJson(result.out).array();
    ASSERT_EQ(answers.size(), cases.size());

    for (qsizetype i = 0; i < cases.size(); ++i) {
        const BotocoreCase &row = cases.at(i);
        SCOPED_TRACE(row.name);
        const AwsSignatureV4 signer(row.credentials, row.region);
        const QJsonObject answer = answers.at(i).toObject();
        if (row.presignExpires) {
            const auto ours = urlParts(signer.presignedUrl(row.request, time, row.presignExpires));
            const auto theirs = urlParts(answer.value(QStringLiteral("url")).toString().toUtf8());
            EXPECT_EQ(ours.first, theirs.first);
            EXPECT_EQ(ours.second, theirs.second);
            EXPECT_EQ(ours.second.count(QStringLiteral("X-Amz-Security-Token")), 1u);
        } else {
            EXPECT_EQ(lowerCaseMap(signer.signedHeaders(row.request, time)), lowerCaseMap(answer));
        }
    }
}

} // namespace
