// The notice list against the scripted service: the list addresses, error
// replies and their retries, read flags across a refetch, the permission,
// and the cache files as Python's plistlib reads them.

#include "tests/notices/NoticeServiceFixture.h"

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/ExternalTool.h"

#include <QtCore/QJsonDocument>

using namespace quiblet::test;

namespace {

// Runs whole list fetches and checks both what the service received and what the center then
// holds. A test scripts a reply first, calls fetch(), which starts the request and pumps the event
// loop until the refresh handler runs, then counts requests with gets() or arrived() and reads the
// list with storedIds(). The service's record is cleared between phases so that a count covers one
// phase. Further requests can follow after fetch() has returned, so tests that expect an exact
// number go on spinning for a few retry intervals before they count.
class NoticeFetch : public NoticeServiceFixture {
protected:
    // Runs one list fetch to its end (the refresh handler).
    void fetch()
    {
        bool refreshed = false;
        m_center->setNotificationRefreshHander([&](const platform::Error &) { refreshed = true; });
        m_center->reloadAllMessages();
        // A timeout fails here but returns from this helper alone; the calling test carries on to
        // its own checks.
        ASSERT_TRUE(waitUntil([&] { return refreshed; }));
        m_center->setNotificationRefreshHander({});
    }
    QJsonArray gets()
    {
        QJsonArray result;
        for (const QJsonValue &record : m_service->requests())
            if (record.toObject().value("method") == "GET") result.append(record);
        return result;
    }
    // Replies to every GET with the JSON text.
    void replyAll(const QByteArray &json, int times = -1)
    {
        QJsonObject rule{{"method", "GET"}, {"body", QString::fromUtf8(json)}};
        // A negative count leaves the key out, so the rule states no limit; 0 would still be sent.
        if (times >= 0) rule.insert("times", times);
        m_service->respond(rule);
    }
    QStringList storedIds() const
    {
        QStringList result;
        // Ids are compared as text, so a number id 7 and a text id "7" look the same here.
        for (const QVariant &notice : m_center->notifications()) result << notice.toMap().value("id").toString();
        return result;
    }
};

TEST_F(NoticeFetch, ListAddressesCarryTheTokenAndTheLastReceiveTime)
{
    struct Case {
        const char *name;
        bool testModel;
        QString token;
        // Just the last entry may reach the address: {100, 1700000000} must give /1700000000, with
        // no trace of 100.
        QVariantList received;
        QString path;
    } cases[] = {
        {"nothing known", false, "", {}, "/v1/message"},
        {"token", false, "tok", {}, "/v1/message/tok"},
        {"token and the last receive time", false, "tok", {100, 1700000000}, "/v1/message/tok/1700000000"},
        {"receive time alone", false, "", {1700000001}, "/v1/message/1700000001"},
        {"test base", true, "tok", {5}, "/api/v1/message/tok/5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases without a token need a center that was never given one, so no center is
        // carried over from the case before.
        m_center = std::make_unique<OVNotificationCenter>();
        m_center->setIsTestModel(c.testModel);
        // Emptied before the token is set, because setting the token starts a fetch of its own,
        // and the wait below expects that one at the bare token path.
        m_center->setReceiveNotificationDate({});
        m_service->clear();
        if (!c.token.isEmpty()) {
            m_center->setDeviceToken(c.token);
            waitFor("GET", QString(c.testModel ? "/api" : "") + "/v1/message/" + c.token);
            // Lets the reply be processed now, so that whatever it changes comes before the
            // receive times are set and not after.
            spin(50);
        }
        m_center->setReceiveNotificationDate(c.received);
        // In the "token" case both fetches use /v1/message/tok; without this the count below would
        // be 2.
        m_service->clear();
        fetch();
        const QJsonArray gets = arrived("GET", c.path);
        ASSERT_EQ(gets.size(), 1);
        EXPECT_TRUE(gets[0].toObject().value("query").toString().isEmpty());
    }
}

TEST_F(NoticeFetch, ErrorRepliesKeepTheListAndAreRetriedSixTimesPerProcess)
{
    // Limited to one use, so the good list answers the fetch that setting the token starts and the
    // error rule answers those after it.
    replyAll(R"([{"id": "kept", "sent_at": "2024-01-01T00:00:00Z"}])", 1);
    m_center->setDeviceToken("tok");
    ASSERT_TRUE(waitUntil([&] { return storedIds() == QStringList{"kept"}; }));
    spin(50);
    m_service->clear();
    replyAll(R"({"status": 500})");
    fetch();
    // The first fetch and six retries, each kRetryMs apart.
    ASSERT_TRUE(waitUntil([&] { return gets().size() >= 7; }));
    // Five intervals, 300 ms, is time enough for a seventh retry to show up if there were one.
    spin(kRetryMs * 5);
    const QJsonArray all = gets();
    ASSERT_EQ(all.size(), 7) << "no seventh retry";
    // Built from the last receive time as it stands after all seven error replies. The paths can
    // match it only if no error reply recorded a new time.
    const QString path = "/v1/message/tok/" + QString::number(m_center->userReceiveNotificationDate().last().toLongLong());
    for (const QJsonValue &record : all) EXPECT_EQ(record.toObject().value("path").toString(), path);
    // Spacing as the service saw it; a coarse timer may fire a little early.
    for (qsizetype i = 1; i < all.size(); ++i) {
        const double gap = all[i].toObject().value("arrived").toDouble() - all[i - 1].toObject().value("arrived").toDouble();
        EXPECT_GE(gap * 1000, kRetryMs * 0.9) << "retry " << i;
    }
    // One fetch from setting the token, one from fetch() and six retries: 1 + 1 + 6 = 8.
    EXPECT_EQ(m_center->reloadAllMessagesCount(), 8u);
    EXPECT_EQ(storedIds(), QStringList{"kept"});

    // The counter is never reset: a later error reply is not retried.
    m_service->clear();
    fetch();
    spin(kRetryMs * 3);
    EXPECT_EQ(gets().size(), 1);
}

TEST_F(NoticeFetch, RepliesThatAreErrorsListsOrNothing)
{
    struct Case {
        const char *name;
        QByteArray reply;
        QStringList stored;   // after the fetch; the list starts as ["old"]
    } cases[] = {
        {"status 500", R"({"status": 500})", {"old"}},
        {"status 500 as text", R"([{"status": "500"}])", {"old"}},
        {"a message", R"({"message": "bad token", "status": 200})", {"old"}},
        {"status 200 alone is a notice", R"({"id": "n", "status": 200})", {"n"}},
        {"one notice", R"({"id": "n"})", {"n"}},
        {"two error-like notices are a list", R"([{"message": "a", "id": "m1"}, {"status": 500, "id": "m2"}])", {"m1", "m2"}},
        {"empty array", "[]", {"old"}},
        {"not JSON", "<html>busy</html>", {"old"}},
        {"nulls dropped", R"([{"id": "n", "content": null}])", {"n"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The count of 1 expected below starts with the center, so each reply gets a new one.
        m_center = std::make_unique<OVNotificationCenter>();
        // A known entry makes "list kept" differ from "list emptied": the empty array must leave
        // ["old"], not [].
        m_center->setNotifications({QVariantMap{{"id", "old"}}});
        // With neither token nor receive time the fetch goes to plain /v1/message, where the reply
        // is scripted.
        m_center->setReceiveNotificationDate({});
        m_service->clear();
        replyList("/v1/message", c.reply);
        fetch();
        EXPECT_EQ(storedIds(), c.stored);
        spin(kRetryMs * 2);
        EXPECT_EQ(arrived("GET", "/v1/message").size(), 1) << "no token: never retried";
        EXPECT_EQ(m_center->reloadAllMessagesCount(), 1u);
        // Three cases end with "n", but just the last one sends a content field at all, so it is
        // the one this check bears on.
        if (c.stored == QStringList{"n"}) {
            EXPECT_FALSE(m_center->notifications()[0].toMap().contains("content"));
        }
    }
}

TEST_F(NoticeFetch, ReadFlagsSurviveARefetchAndUnlistedNoticesGo)
{
    replyList("/v1/message", R"([{"id": "a", "sent_at": "2024-01-02T00:00:00Z"}, {"id": "b", "sent_at": "2024-01-01T00:00:00Z"}])", 1);
    fetch();
    ASSERT_EQ(storedIds(), (QStringList{"a", "b"}));
    EXPECT_EQ(m_center->messageBadgeNumber(), 2u);
    // Index 0 is "a", the newer of the two. Opening it marks it read, which takes the badge from 2
    // to 1.
    m_center->openRemoteNotification(m_center->notifications()[0].toMap());
    EXPECT_EQ(m_center->messageBadgeNumber(), 1u);

    m_service->clear();
    // The first fetch recorded a receive time, which becomes part of the next address; the second
    // reply must be scripted under that path.
    const QString path = "/v1/message/" + QString::number(m_center->userReceiveNotificationDate().last().toLongLong());
    replyList(path, R"([{"id": "c", "sent_at": "2024-01-03T00:00:00Z"}, {"id": "a", "sent_at": "2024-01-02T00:00:00Z"}])");
    fetch();
    ASSERT_EQ(arrived("GET", path).size(), 1);
    ASSERT_EQ(storedIds(), (QStringList{"c", "a"}));
    EXPECT_FALSE(m_center->notifications()[0].toMap().value("didRead").toBool());
    // The second reply has no didRead for "a", so the 1 can come only from the stored copy.
    EXPECT_EQ(m_center->notifications()[1].toMap().value("didRead").toInt(), 1);
    EXPECT_EQ(m_center->messageBadgeNumber(), 1u);
}

TEST_F(NoticeFetch, WhileDisallowedThePushDisabledNoticeLeadsAndTheWaitEndsWithTheSetting)
{
    auto &defaults = platform::UserDefaults::standard();
    defaults.setObject(OVNotificationCenter::kAllowedKey, false);
    // Scripted although no fetch may happen yet: the reply has to be ready when the setting
    // changes further down.
    replyList("/v1/message", R"([{"id": "x"}])");
    m_center->reloadNotificationType(m_center->notifications());
    m_center->reloadRemoteNotificationStatus();
    spin(100);
    EXPECT_TRUE(arrived("GET", "/v1/message").isEmpty()) << "nothing fetched while disallowed";
    ASSERT_EQ(storedIds(), QStringList{"notAllowedNotification"});

    m_center->reloadWithForegroundRemoteNotification(notice("incoming"));
    EXPECT_EQ(storedIds(), (QStringList{"notAllowedNotification", "incoming"}));

    defaults.setObject(OVNotificationCenter::kAllowedKey, true);
    ASSERT_EQ(waitFor("GET", "/v1/message").size(), 1);
    // Both earlier entries are gone: the push-disabled notice because of the permission,
    // "incoming" because the reply does not list it.
    ASSERT_TRUE(waitUntil([&] { return storedIds() == QStringList{"x"}; }));
    spin(100);
    EXPECT_EQ(arrived("GET", "/v1/message").size(), 1) << "fetched once";
    m_service->clear();
    // The permission is on now, so a wait that still reacted to settings changes could fetch again
    // on this write and leave a request behind.
    defaults.setObject("unrelated", 1);
    spin(100);
    EXPECT_TRUE(m_service->requests().isEmpty()) << "the wait ended";
}

TEST_F(NoticeFetch, PlistlibReadsBothCachesAndNonArraysReadAsEmpty)
{
    // Chosen to strain the file format: non-ASCII text, markup characters, a nested dictionary,
    // and whole and fractional numbers.
    const QVariantList notices{
        QVariantMap{{"id", "a"}, {"didRead", 1}, {"aps", QVariantMap{{"alert", "Grüße"}}},
                    {"options", QVariantMap{{"a", "openurl"}, {"p", "https://example.com/?x=1&y=<2>"}}}},
        QVariantMap{{"id", 42}, {"sent_at", "2024-01-01T00:00:00Z"}, {"score", 1.5}}};
    m_center->setNotifications(notices);
    m_center->setOrvoNews({QVariantMap{{"title", "news"}}});
    const ToolResult read = runPython(
        "import json, plistlib, sys\n"
        "print(json.dumps([plistlib.load(open(p, 'rb')) for p in sys.argv[1:]], sort_keys=True))\n",
        {OVNotificationCenter::notificationInfoCachePath(), OVNotificationCenter::orvoNewInfoCachePath()});
    ASSERT_TRUE(read.ok()) << read.err.toStdString();
    const QJsonArray files = QJsonDocument::fromJson(read.out).array();
    ASSERT_EQ(files.size(), 2);
    // The expected list takes the same trip through QJsonArray, so both sides hold the number
    // types that Qt's JSON classes produce.
    EXPECT_EQ(files[0].toArray().toVariantList(), QJsonArray::fromVariantList(notices).toVariantList());
    EXPECT_EQ(files[1].toArray()[0].toObject().value("title"), "news");

    // A dictionary at the top level is a valid property list but no list of notices; it has to
    // count as an empty cache and leave the news cache alone.
    ASSERT_TRUE(platform::PropertyList::writeFile(OVNotificationCenter::notificationInfoCachePath(), QVariantMap{{"id", "x"}}));
    EXPECT_TRUE(m_center->notifications().isEmpty());
    EXPECT_EQ(m_center->messageBadgeNumber(), 0u);
    EXPECT_EQ(m_center->orvoNewsBadgeNumber(), 1u);
    m_center->updateOrvoNewsState(true);
    EXPECT_EQ(m_center->totleBadgeNumber(), 0u);
}

} // namespace
