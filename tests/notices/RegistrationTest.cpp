// Device registration against the scripted notice service: the record as
// the service's json module reads it, both base forms, time zones and
// languages of the running process, and where the record may go.

#include "app/notices/DeviceRegistration.h"
#include "tests/notices/NoticeServiceFixture.h"

#include "platform/foundation/UserDefaults.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <QtCore/QSet>

using namespace quiblet::test;

namespace {

class Registration : public NoticeServiceFixture {};

// Sets TZ for its lifetime.
class ZoneScope {
public:
    // Both members are initialised before the body overwrites TZ, so they hold the outer state.
    // The flag is kept apart because an unset TZ and an empty one both read as an empty array.
    explicit ZoneScope(const QByteArray &zone) : m_saved(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
    }
    // Puts the value back, or removes the variable again if there was none: to the C library an
    // empty TZ is not the same as no TZ.
    ~ZoneScope()
    {
        if (m_had) qputenv("TZ", m_saved);
        else qunsetenv("TZ");
    }
    ZoneScope(const ZoneScope &) = delete;
    ZoneScope &operator=(const ZoneScope &) = delete;

private:
    QByteArray m_saved;
    bool m_had;
};

// Each case sets zone, permission and base first, then triggers two registrations: one by the
// device token, one by the explicit call that adds the access token. The later record is the one
// examined.
TEST_F(Registration, TheRecordArrivesTypedAtBothBasesWithTheZoneOfTheProcess)
{
    struct Case {
        const char *name;
        bool testModel;
        QByteArray zone;
        QString deviceToken;
        QString accessToken;
        bool allowed;
        QString path;
        // Whole hours, cut towards zero: Kolkata is 5 h 30 min ahead of UTC and gives 5, the
        // Marquesas are 9 h 30 min behind and give -9, where rounding down would give -10.
        int offset;
    } cases[] = {
        {"production, Kolkata, token and member", false, "Asia/Kolkata", "a1b2", "member-token", true, "/v2/users", 5},
        {"test base, Marquesas, nothing known", true, "Pacific/Marquesas", "", "", false, "/api/v2/users", -9},
        {"production, UTC", false, "UTC", "ff", "", true, "/v2/users", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ZoneScope zone(c.zone);
        // A change of the permission registers once by itself; let it pass.
        platform::UserDefaults::standard().setObject(OVNotificationCenter::kAllowedKey, c.allowed);
        m_center->isAllowedNotification({});
        spin(60);
        m_service->clear();
        // The base has to be chosen before the token is set, because setting the token sends a
        // record at once.
        m_center->setIsTestModel(c.testModel);
        m_center->setDeviceToken(c.deviceToken);
        ASSERT_EQ(waitFor("POST", c.path).size(), 1);
        m_center->registryUserInformation(c.accessToken);
        const QJsonArray records = waitFor("POST", c.path, 2);
        ASSERT_GE(records.size(), 2);
        const QJsonObject record = records.last().toObject();
        EXPECT_EQ(record.value("registration").toArray(), QJsonArray()) << "problems the service found";
        // The names are compared as a set and in lower case, since HTTP ignores their case. Apart
        // from the host, a header beyond the two expected ones fails the test.
        QSet<QString> names;
        for (const QJsonValue &header : record.value("headers").toArray())
            names.insert(header.toArray().at(0).toString().toLower());
        names.remove("host");
        EXPECT_EQ(names, (QSet<QString>{"content-length", "content-type"}));
        EXPECT_EQ(recordHeader(record, "Content-Type"), "application/json");
        const QJsonObject user = record.value("json").toObject().value("user").toObject();
        EXPECT_EQ(user.value("id").toString(), c.deviceToken);
        EXPECT_EQ(user.value("app_id").toString(), "com.example.quiblet");
        EXPECT_TRUE(user.value("platform").toString().startsWith("Mac OS Version ")) << user.value("platform").toString().toStdString();
        EXPECT_TRUE(user.value("platform").toString().contains(" (Build "));
        EXPECT_EQ(user.value("timezone_offset").toInt(), c.offset);
        EXPECT_EQ(user.value("is_pushable").toBool(), c.allowed);
        EXPECT_EQ(user.value("access_token").toString(), c.accessToken);
        // The device token's registration fetches the list from the same base.
        EXPECT_FALSE(waitFor("GET", c.testModel ? "/api/v1/message" + QString(c.deviceToken.isEmpty() ? "" : "/" + c.deviceToken)
                                                : "/v1/message/" + c.deviceToken).isEmpty());
    }
}

// Runs in a child with LANG set (see the next test); skipped otherwise.
TEST(RegistrationLanguage, ChildProcessLanguage)
{
    const QString expected = qEnvironmentVariable("QUIBLET_EXPECT_DEVICE_LANG");
    if (expected.isEmpty()) GTEST_SKIP() << "runs inside LanguageOfTheProcessEnvironment";
    EXPECT_EQ(DeviceRegistration::languageString(), expected);
}

// Runs this test program again for each language, so that the child has its environment from its
// start and the parent's stays untouched.
TEST(RegistrationLanguage, LanguageOfTheProcessEnvironment)
{
    if (!qEnvironmentVariable("QUIBLET_EXPECT_DEVICE_LANG").isEmpty()) GTEST_SKIP();
    struct Case {
        const char *lang;
        // The underscore becomes a dash, and Chinese also gets its script: zh_TW is expected as
        // zh-Hant-TW, zh_CN as zh-Hans-CN.
        const char *expected;
    } cases[] = {{"en_US.UTF-8", "en-US"}, {"zh_TW.UTF-8", "zh-Hant-TW"}, {"zh_CN.UTF-8", "zh-Hans-CN"}};
    for (const Case &c : cases) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // These outrank LANG, so one inherited from the caller could decide the language instead.
        for (const char *name : {"LC_ALL", "LC_MESSAGES", "LC_NUMERIC", "LANGUAGE"}) environment.remove(name);
        environment.insert("LANG", c.lang);
        environment.insert("QUIBLET_EXPECT_DEVICE_LANG", c.expected);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // The filter must match the test above by name: a run that selects no test, or skips it,
        // also exits with 0.
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=RegistrationLanguage.ChildProcessLanguage"});
        ASSERT_TRUE(child.waitForFinished(60000));
        EXPECT_EQ(child.exitCode(), 0) << c.lang << "\n" << child.readAll().toStdString();
    }
}

TEST_F(Registration, MemberInformationKeepsOnlyTheAccessTokenAndUuid)
{
    m_center->setMemberInfo({{"access_token", "acc"}, {"uuid", "U-1"}, {"refresh_token", "secret-refresh"},
                             {"password", "hunter2"}, {"email", "a@example.com"}});
    EXPECT_EQ(m_center->memberInfo(), (QVariantMap{{"access_token", "acc"}, {"uuid", "U-1"}}));
    EXPECT_EQ(m_center->accessToken(), "acc");
    EXPECT_EQ(m_center->UUID(), "U-1");
    const QJsonArray records = waitFor("POST", "/v2/users");
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].toObject().value("json").toObject().value("user").toObject().value("access_token"), "acc");

    // Logging out registers once more, this time with an empty access token, so the service's
    // second record no longer carries the member's.
    m_center->logout();
    EXPECT_TRUE(m_center->memberInfo().isEmpty());
    const QJsonArray after = waitFor("POST", "/v2/users", 2);
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after[1].toObject().value("json").toObject().value("user").toObject().value("access_token"), "");

    m_center->setMemberInfo({});
    // There is no event to await when nothing is sent, so a fixed time passes before the count is
    // read.
    spin(100);
    EXPECT_EQ(arrived("POST", "/v2/users").size(), 2) << "an empty record registers nothing";
}

TEST_F(Registration, ATimeZoneChangeAndAPermissionChangeRegisterAgain)
{
    m_center->setMemberInfo({{"access_token", "acc"}});
    waitFor("POST", "/v2/users");
    m_center->systemTimeZoneDidChanged();
    EXPECT_EQ(waitFor("POST", "/v2/users", 2).size(), 2);

    bool allowed = true;
    m_center->isAllowedNotification([&](bool value) { allowed = value; });
    EXPECT_TRUE(allowed);
    spin(50);
    // Counted after a pause because the first query may itself register. With 2 records here, the
    // change below must bring exactly 3.
    const qsizetype before = arrived("POST", "/v2/users").size();
    platform::UserDefaults::standard().setObject(OVNotificationCenter::kAllowedKey, false);
    // The changed setting is noticed by asking: the callback has the new value before the call
    // returns, and a record follows.
    m_center->isAllowedNotification([&](bool value) { allowed = value; });
    EXPECT_FALSE(allowed);
    const QJsonArray records = waitFor("POST", "/v2/users", before + 1);
    ASSERT_EQ(records.size(), before + 1);
    EXPECT_FALSE(records.last().toObject().value("json").toObject().value("user").toObject().value("is_pushable").toBool());
}

TEST_F(Registration, NothingGoesToAPlainHttpServiceElsewhere)
{
    // An address from the range reserved for documentation, so no real host is meant. The refusal
    // has to come as an error of its own domain, both when registering and when reloading the
    // messages.
    platform::UserDefaults::standard().setObject(OVNotificationCenter::kServiceURLKey, "http://192.0.2.1");
    platform::Error error;
    bool done = false;
    m_center->registryUserInformation("acc", [&](const QVariantList &, const platform::Error &e) {
        error = e;
        done = true;
    });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(error.domain, OVNotificationCenter::kRefusedDomain);

    // A marker domain: it tells a handler that has not run from one that ran with an empty error.
    platform::Error refresh{"unset", 1, {}};
    m_center->setDeviceToken(QString());
    m_center->setNotificationRefreshHander([&](const platform::Error &e) { refresh = e; });
    m_center->reloadAllMessages();
    ASSERT_TRUE(waitUntil([&] { return refresh.domain != "unset"; }));
    EXPECT_EQ(refresh.domain, OVNotificationCenter::kRefusedDomain);
}

} // namespace
