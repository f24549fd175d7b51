// The storage settings of cloud projects from the user defaults: each value
// read when usable, the shipped value kept when absent or unusable, the
// bucket the member configuration's, the credentials the caller's.

#include "app/cloud/CloudStorageSettings.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/net/S3Client.h"

#include <QtCore/QVariant>

#include <gtest/gtest.h>

using platform::net::S3ClientSettings;

namespace {

const QStringList kKeys{QStringLiteral("cloudStorageEndpoint"),   QStringLiteral("cloudStorageRegion"),
                        QStringLiteral("cloudStoragePathStyle"),  QStringLiteral("cloudStorageConnectTimeout"),
                        QStringLiteral("cloudStorageStallTimeout"), QStringLiteral("MemberBucketName"),
                        QStringLiteral("networkCAFile")};

class CloudStorageSettingsTest : public testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear()
    {
        for (const QString &key : kKeys) platform::UserDefaults::standard().removeObjectForKey(key);
    }
    static void set(const char *key, const QVariant &value)
    {
        platform::UserDefaults::standard().setObject(QLatin1String(key), value);
    }
};

TEST_F(CloudStorageSettingsTest, NothingSetGivesTheShippedStorage)
{
    const S3ClientSettings settings = CloudStorageSettings::current({QStringLiteral("AKID"), QStringLiteral("secret"), QStringLiteral("token")});
    EXPECT_EQ(settings.endpoint, QStringLiteral("https://s3.amazonaws.com"));
    EXPECT_EQ(settings.region, QStringLiteral("us-east-1"));
    EXPECT_FALSE(settings.pathStyle);
    EXPECT_EQ(settings.bucket, QStringLiteral("quibletvideo"));
    EXPECT_EQ(settings.connectTimeoutMs, 10000);
    EXPECT_EQ(settings.stallTimeoutMs, 30000);
    EXPECT_EQ(settings.retryDelaysMs, QList<int>({1000, 2000}));
    EXPECT_EQ(settings.caFile, QString());
    EXPECT_EQ(settings.credentials.accessKeyId, QStringLiteral("AKID"));
    EXPECT_EQ(settings.credentials.secretAccessKey, QStringLiteral("secret"));
    EXPECT_EQ(settings.credentials.sessionToken, QStringLiteral("token"));
    // Virtual-host addressing: the bucket in the host name.
    EXPECT_EQ(platform::net::S3Client(settings).objectUrl(QStringLiteral("u/1/a b")),
              QByteArray("https://quibletvideo.s3.amazonaws.com/u/1/a%20b"));
}

TEST_F(CloudStorageSettingsTest, ALocalStorageInPathStyle)
{
    set("cloudStorageEndpoint", QStringLiteral("http://127.0.0.1:4568/"));
    set("cloudStorageRegion", QStringLiteral("eu-central-1"));
    set("cloudStoragePathStyle", true);
    set("cloudStorageConnectTimeout", 2.5);
    set("cloudStorageStallTimeout", QStringLiteral("45"));
    set("MemberBucketName", QStringLiteral("staging-bucket"));
    set("networkCAFile", QStringLiteral("/etc/quiblet/test-ca.pem"));
    const S3ClientSettings settings = CloudStorageSettings::current({});
    EXPECT_EQ(settings.endpoint, QStringLiteral("http://127.0.0.1:4568"));
    EXPECT_EQ(settings.region, QStringLiteral("eu-central-1"));
    EXPECT_TRUE(settings.pathStyle);
    EXPECT_EQ(settings.bucket, QStringLiteral("staging-bucket"));
    EXPECT_EQ(settings.connectTimeoutMs, 2500);
    EXPECT_EQ(settings.stallTimeoutMs, 45000);
    EXPECT_EQ(settings.caFile, QStringLiteral("/etc/quiblet/test-ca.pem"));
    EXPECT_EQ(platform::net::S3Client(settings).objectUrl(QStringLiteral("u/1/a")),
              QByteArray("http://127.0.0.1:4568/staging-bucket/u/1/a"));
}

TEST_F(CloudStorageSettingsTest, UnusableValuesKeepTheShippedOnes)
{
    struct Row {
        const char *key;
        QVariant value;
    };
    const Row rows[] = {
        {"cloudStorageEndpoint", QStringLiteral("s3.example.com")},
        {"cloudStorageEndpoint", QStringLiteral("ftp://s3.example.com")},
        {"cloudStorageEndpoint", QStringLiteral("https://s3.example.com/prefix")},
        {"cloudStorageEndpoint", QStringLiteral("https://user:pass@s3.example.com")},
        {"cloudStorageEndpoint", QStringLiteral("https://s3.example.com/?x=1")},
        {"cloudStorageEndpoint", QStringLiteral("https:///")},
        {"cloudStorageRegion", QString()},
        {"cloudStorageConnectTimeout", 0},
        {"cloudStorageConnectTimeout", -3},
        {"cloudStorageConnectTimeout", QStringLiteral("soon")},
        {"cloudStorageStallTimeout", QStringLiteral("nan")},
        {"cloudStorageStallTimeout", QStringLiteral("inf")},
        {"MemberBucketName", QString()},
    };
    const S3ClientSettings shipped;
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.key) + " = " + row.value.toString().toStdString());
        clear();
        set(row.key, row.value);
        const S3ClientSettings settings = CloudStorageSettings::current({});
        EXPECT_EQ(settings.endpoint, shipped.endpoint);
        EXPECT_EQ(settings.region, shipped.region);
        EXPECT_EQ(settings.connectTimeoutMs, shipped.connectTimeoutMs);
        EXPECT_EQ(settings.stallTimeoutMs, shipped.stallTimeoutMs);
        EXPECT_EQ(settings.bucket, QStringLiteral("quibletvideo"));
    }
}

TEST_F(CloudStorageSettingsTest, PathStyleFollowsTheStoredBoolean)
{
    const struct {
        QVariant value;
        bool pathStyle;
    } rows[] = {{true, true}, {false, false}, {QStringLiteral("true"), true}, {QStringLiteral("false"), false}, {1, true}, {0, false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.value.toString().toStdString());
        set("cloudStoragePathStyle", row.value);
        EXPECT_EQ(CloudStorageSettings::current({}).pathStyle, row.pathStyle);
    }
}

} // namespace
