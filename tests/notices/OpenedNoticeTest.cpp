// Incoming and opened notices against the scripted service: filing, read
// flags, read reports, ping and convert results, the action dispatch with
// the addresses it opens, and the application-delegate base.

#include "app/notices/RemoteAppDelegate.h"
#include "tests/notices/NoticeServiceFixture.h"
#include "tests/notices/UrlRecorder.h"

#include "platform/foundation/UserDefaults.h"

#include <QtCore/QDateTime>

using namespace quiblet::test;

namespace {

// Delivers notices to the center in its different ways and checks the traces each leaves: the
// stored list, the handler calls, the reports posted to the service and the addresses opened. The
// fixture first registers a token and a member and then clears the service's record, so a test
// sees just its own requests. Handlers run during the delivering call and are checked straight
// after it, while reports and opened addresses arrive later and are waited for. The last tests put
// a recording delegate on top of the same center.
struct Event {
    QVariantMap notice;
    int type;
    int operate;
};

class OpenedNotice : public NoticeServiceFixture {
protected:
    void SetUp() override
    {
        NoticeServiceFixture::SetUp();
        m_center->setDeviceToken("tok");
        waitFor("GET", "/v1/message/tok");
        m_center->setMemberInfo({{"access_token", "acc"}, {"uuid", "U-1"}});
        // The token and the member info each cause a registration. Both must have arrived before
        // the record is cleared, or a late one would be counted by the test.
        waitFor("POST", "/v2/users", 2);
        // Leaves time for the replies to be handled as well, not just for the requests to arrive.
        spin(30);
        m_service->clear();
    }
    void recordDirectEvents()
    {
        // Captures this and writes to m_events, so a test calls it before the delivery it wants to
        // observe.
        m_center->setDirectOpenNotificationHander(
            [this](const QVariantMap &n, int type, int operate) { m_events.push_back({n, type, operate}); });
    }
    QStringList storedIds() const
    {
        QStringList result;
        for (const QVariant &n : m_center->notifications()) result << n.toMap().value("id").toString();
        return result;
    }
    bool storedRead(const QString &id) const
    {
        // The first entry with the id decides; an id that is not stored reads as unread.
        for (const QVariant &n : m_center->notifications())
            if (n.toMap().value("id").toString() == id) return n.toMap().value("didRead").toInt() == 1;
        return false;
    }

    // TearDown destroys the center, and with it the handler that writes here, before this member
    // goes.
    std::vector<Event> m_events;
};

TEST_F(OpenedNotice, AnActivatedNoticeIsStoredReadDispatchedAndReported)
{
    recordDirectEvents();
    int received = 0;
    // Counts just the calls whose second argument is true, so the 1 expected below also checks
    // that argument.
    m_center->setReceiveNotificationHander([&](const QVariantMap &, bool yes) { received += yes ? 1 : 0; });
    QVariantMap activated = notice("n1", "referral", "");
    // Replaces the text id with a number, to see that the report keeps the type.
    activated.insert("id", 501);
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    m_center->handleRemoteNotification(activated, true);
    ASSERT_EQ(m_center->notifications().size(), 1);
    EXPECT_EQ(m_center->notifications()[0].toMap().value("didRead").toInt(), 1);
    EXPECT_EQ(received, 1);
    ASSERT_EQ(m_events.size(), 1u);
    // 8 is the event number of "referral".
    EXPECT_EQ(m_events[0].type, 8);
    EXPECT_EQ(m_events[0].operate, 0);

    const QJsonArray reports = waitFor("POST", "/v1/response");
    ASSERT_EQ(reports.size(), 1);
    const QJsonObject report = reports[0].toObject();
    EXPECT_TRUE(recordHeader(report, "Content-Type").startsWith("application/x-www-form-urlencoded"));
    const QJsonObject body = report.value("json").toObject();
    // QJsonObject returns its keys sorted, so comparing the whole list also proves that no other
    // field was sent.
    EXPECT_EQ(body.keys(), (QStringList{"app_open_time", "device_token", "message_id", "message_open_time", "uuid"}));
    EXPECT_TRUE(body.value("message_id").isDouble()) << "a number id stays a number";
    EXPECT_EQ(body.value("message_id").toInt(), 501);
    EXPECT_EQ(body.value("device_token"), "tok");
    EXPECT_EQ(body.value("uuid"), "U-1");
    ASSERT_TRUE(body.value("message_open_time").isDouble());
    EXPECT_GE(body.value("message_open_time").toInteger(), before);
    // The upper bound is read again after the report, with a second to spare, since the time was
    // taken somewhere between the two readings.
    EXPECT_LE(body.value("message_open_time").toInteger(), QDateTime::currentSecsSinceEpoch() + 1);
    // The field is sent even when empty; this test never records a launch.
    EXPECT_EQ(body.value("app_open_time"), QJsonArray());

    // Activated again: not filed twice, reported again.
    m_center->handleRemoteNotification(activated, true);
    EXPECT_EQ(m_center->notifications().size(), 1);
    EXPECT_EQ(waitFor("POST", "/v1/response", 2).size(), 2);
}

TEST_F(OpenedNotice, ARunningNoticeIsStoredUnreadAndNotReported)
{
    recordDirectEvents();
    m_center->setNotifications({QVariantMap{{"id", "older"}}});
    // Compared with its own later value and not with a fixed number, as the fetch in SetUp may
    // already have added a time.
    const qsizetype receiveTimes = m_center->userReceiveNotificationDate().size();
    m_center->reloadWithForegroundRemoteNotification(notice("new"));
    m_center->reloadWithForegroundRemoteNotification(notice("new"));
    EXPECT_EQ(storedIds(), (QStringList{"new", "new", "older"})) << "no duplicate test while running";
    EXPECT_FALSE(storedRead("new"));
    EXPECT_TRUE(m_events.empty());
    EXPECT_EQ(m_center->userReceiveNotificationDate().size(), receiveTimes);
    // Gives an unwanted report time to arrive; right after the call the record would be empty in
    // either case.
    spin(150);
    EXPECT_TRUE(m_service->requests().isEmpty());
}

TEST_F(OpenedNotice, TheLaunchNoticeIsHandledOnce)
{
    recordDirectEvents();
    int received = 0;
    // Unlike the activation test this counts both kinds of call, whatever the second argument
    // says.
    m_center->setReceiveNotificationHander([&](const QVariantMap &, bool) { ++received; });
    const QVariantMap launch = notice("launch", "openview", "notificationNotAvailable");
    // Without the second argument the notice counts as the one the application was launched with.
    // The repeat with the same id must add no entry, no event and no report.
    m_center->handleRemoteNotification(launch);
    m_center->handleRemoteNotification(launch);
    EXPECT_EQ(storedIds(), QStringList{"launch"});
    EXPECT_FALSE(storedRead("launch")) << "stored from the copy taken before it was opened";
    EXPECT_EQ(received, 2) << "two calls for the one handled delivery";
    ASSERT_EQ(m_events.size(), 1u);
    // The action "openview" takes its event from the parameter: notificationNotAvailable is 12.
    EXPECT_EQ(m_events[0].type, 12);
    EXPECT_EQ(waitFor("POST", "/v1/response").size(), 1);
    // waitFor() returns at the first report, so a second one needs this extra time before the
    // count means anything.
    spin(100);
    EXPECT_EQ(arrived("POST", "/v1/response").size(), 1);
}

TEST_F(OpenedNotice, PingRegistersAgainAndReportsTheLaunchTimes)
{
    int opened = 0;
    // A ping comes through this handler with type 1 and not through the direct one.
    m_center->setOpenNotificationHander([&](const QVariantMap &, int type, int operate) {
        EXPECT_EQ(type, 1);
        EXPECT_EQ(operate, 0);
        ++opened;
    });
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Two of the three times are more than a day old. Saving puts the current time in place of one
    // and removes the other, leaving {now, now - 10}.
    m_center->setAppLaunchingTimeDate({now - 90000, now - 100000, now - 10});
    m_center->saveAppLaunchingDate();
    const QVariantList times = m_center->appLaunchingTimeDate();
    ASSERT_EQ(times.size(), 2);
    // The center reads the clock itself, so it may be a second ahead of the value taken above.
    EXPECT_LE(std::abs(times[0].toLongLong() - now), 1);
    EXPECT_EQ(times[1].toLongLong(), now - 10);

    for (bool activated : {false, true}) {
        SCOPED_TRACE(activated ? "activated" : "at launch");
        // Both rounds use the same paths; without clearing, the second would find the requests of
        // the first.
        m_service->clear();
        QVariantMap ping{{"id", "ping-1"}, {"options", QVariantMap{{"action", "ping"}}}};
        m_center->handleRemoteNotification(ping, activated);
        EXPECT_TRUE(m_center->notifications().isEmpty()) << "a ping is never filed";
        const QJsonArray registrations = waitFor("POST", "/v2/users");
        // The registrations from SetUp are cleared, so this one was caused by the ping, and it
        // carries the member's access token again.
        ASSERT_EQ(registrations.size(), 1);
        EXPECT_EQ(registrations[0].toObject().value("json").toObject().value("user").toObject().value("access_token"), "acc");
        const QJsonArray reports = waitFor("POST", "/v1/response");
        ASSERT_EQ(reports.size(), 1);
        const QJsonObject body = reports[0].toObject().value("json").toObject();
        EXPECT_EQ(body.value("message_id"), "ping-1");
        // A ping reports 0 even when activated; the launch times are what it has to tell.
        EXPECT_EQ(body.value("message_open_time"), 0);
        EXPECT_EQ(body.value("app_open_time"), QJsonArray::fromVariantList(times));
    }
    EXPECT_EQ(opened, 2);
}

TEST_F(OpenedNotice, ConvertResultsGoToTheirHandlerOrAsEvent11)
{
    const QVariantMap converted{{"id", "c1"}, {"a", "convert_result"}};
    std::vector<int> convertCalls;
    m_center->setNotificationConvertResultHander([&](const QVariantMap &, int type, int) { convertCalls.push_back(type); });
    recordDirectEvents();
    m_center->reloadWithForegroundRemoteNotification(converted);
    // The convert handler is called with type 1, while the same notice reaches the direct handler
    // as event 11 once no convert handler is set.
    EXPECT_EQ(convertCalls, std::vector<int>{1});
    EXPECT_TRUE(m_events.empty());

    m_center->setNotificationConvertResultHander({});
    m_center->handleRemoteNotification(converted, true);
    ASSERT_EQ(m_events.size(), 1u);
    EXPECT_EQ(m_events[0].type, 11);
    EXPECT_TRUE(m_center->notifications().isEmpty()) << "never filed";
    // Both deliveries are reported, including the first, which came in while running and would not
    // be reported for an ordinary notice.
    const QJsonArray reports = waitFor("POST", "/v1/response", 2);
    ASSERT_EQ(reports.size(), 2);
    // The second report belongs to the activated delivery and carries a real time, unlike a ping's
    // 0.
    EXPECT_GT(reports[1].toObject().value("json").toObject().value("message_open_time").toInteger(), 0);
}

TEST_F(OpenedNotice, ActionsBecomeEventsAndOnlyWebAddressesOpen)
{
    UrlRecorder urls;
    recordDirectEvents();
    struct Case {
        const char *name;
        QVariantMap notice;
        int event;           // -1: no event
        QStringList opened;
    } cases[] = {
        {"openurl, bare host", {{"a", "openurl"}, {"p", "www.example.com/deal"}}, -1, {"https://www.example.com/deal"}},
        {"openurl, http", {{"a", "openurl"}, {"p", "http://example.com"}}, -1, {"http://example.com"}},
        {"openurl, file", {{"a", "openurl"}, {"p", "file:///etc/passwd"}}, -1, {}},
        {"openurl, mailto", {{"a", "openurl"}, {"p", "mailto:x@example.com"}}, -1, {}},
        {"openurl, program scheme", {{"a", "openurl"}, {"p", "steam://run/1"}}, -1, {}},
        {"video opens p", {{"a", "rateus"}, {"p", "https://v.example.com/watch"}, {"v", "https://cdn.example.com/v.mp4"}}, -1,
         {"https://v.example.com/watch"}},
        {"video falls back to v", {{"a", "openurl"}, {"p", "file:///x"}, {"v", "https://cdn.example.com/v.mp4"}}, -1,
         {"https://cdn.example.com/v.mp4"}},
        {"video, both refused", {{"a", "openurl"}, {"p", "smb://host/x"}, {"v", "file:///v.mp4"}}, -1, {}},
        {"picture, openurl does nothing", {{"a", "openurl"}, {"p", "https://example.com"}, {"i", "https://img/p.png"}}, -1, {}},
        {"picture, promoactivity", {{"a", "promoactivity"}, {"p", "ftp://example.com"}, {"i", "https://img.example.com/p.png"}},
         -1, {"https://img.example.com/p.png"}},
        {"openview by p", {{"a", "openview"}, {"p", "notificationNotAvailable"}}, 12, {}},
        {"openview rateus", {{"a", "openview"}, {"p", "rateus"}}, 3, {}},
        {"openview unknown", {{"a", "openview"}, {"p", "somewhere"}}, 0, {}},
        {"openappstore names a program", {{"a", "openappstore"}, {"p", "com.evil.tool"}}, 2, {}},
        {"verify-email", {{"options", QVariantMap{{"action", "verify-email"}}}}, 14, {}},
        {"unknown action", {{"a", "dance"}}, 0, {}},
        {"account-update", {{"a", "account-update"}}, -1, {}},
        {"ping", {{"a", "ping"}}, -1, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_events.clear();
        urls.clear();
        // Enters at the dispatch step, so the notices here need no id.
        m_center->analysisOpenRemoteNotification(c.notice);
        // Addresses open after the (shortened) delay; refusals are checked
        // after a few delays have passed.
        if (c.opened.isEmpty()) spin(60);
        else waitUntil([&] { return urls.opened().size() >= c.opened.size(); }, 5000);
        std::vector<int> types;
        for (const Event &event : m_events) types.push_back(event.type);
        // Whole vectors are compared, so a doubled event fails as well as a missing one.
        EXPECT_EQ(types, c.event < 0 ? std::vector<int>{} : std::vector<int>{c.event});
        EXPECT_EQ(urls.opened(), c.opened);
    }
}

TEST_F(OpenedNotice, TheFirstDirectHandlerWinsOverTheSecond)
{
    int first = 0;
    int second = 0;
    // Set alone at first, to show that the second handler does receive events as long as the first
    // is absent.
    m_center->setDirectOpenNewNotificationHander([&](const QVariantMap &, int, int) { ++second; });
    m_center->customEvent("rateus", notice("x"));
    EXPECT_EQ(second, 1);
    m_center->setDirectOpenNotificationHander([&](const QVariantMap &, int, int) { ++first; });
    m_center->customEvent("rateus", notice("x"));
    // The second count stays at 1: the event goes to one handler, not to both.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

// Records both customEvent() overloads. The one with a notice passes on to the base, whose page
// opening is under test; the one with a name is only noted, as text such as "referral=8".
class RecordingDelegate : public RemoteAppDelegate {
public:
    using RemoteAppDelegate::RemoteAppDelegate;
    using RemoteAppDelegate::customEvent;
    void customEvent(const QVariantMap &notice, int directType, int operateType) override
    {
        events.push_back(directType);
        RemoteAppDelegate::customEvent(notice, directType, operateType);
    }
    void customEvent(const QString &event, int type) override { named << QStringLiteral("%1=%2").arg(event).arg(type); }
    std::vector<int> events;
    QStringList named;
};

TEST_F(OpenedNotice, TheDelegateBaseOpensOnlyTheConfiguredHttpsPages)
{
    UrlRecorder urls;
    RecordingDelegate delegate(m_center.get());
    auto &defaults = platform::UserDefaults::standard();

    // The notice names a program of its own. SetUp removed both page settings, so nothing may
    // open, and the name must not be used in their place.
    delegate.customEvent(notice("s", "openappstore", "com.evil.tool"), 2, 0);
    delegate.customEvent(notice("r", "rateus"), 3, 0);
    EXPECT_TRUE(urls.opened().isEmpty()) << "no pages configured: nothing opens";

    // One setting has a file address and the other plain http; a scheme other than https
    // disqualifies a page even when it comes from the settings.
    defaults.setObject(RemoteAppDelegate::kStorePageKey, "file:///usr/bin/tool");
    defaults.setObject(RemoteAppDelegate::kRatePageKey, "http://rate.example.com");
    delegate.customEvent(notice("s", "openappstore", "com.evil.tool"), 2, 0);
    delegate.customEvent(notice("r", "rateus"), 3, 0);
    EXPECT_TRUE(urls.opened().isEmpty()) << "only https pages";

    defaults.setObject(RemoteAppDelegate::kStorePageKey, "https://store.example.com/app/quiblet");
    defaults.setObject(RemoteAppDelegate::kRatePageKey, "https://store.example.com/app/quiblet?action=write-review");
    delegate.customEvent(notice("s", "openappstore", "com.evil.tool"), 2, 0);
    delegate.customEvent(notice("r", "rateus"), 3, 0);
    // Takes the notice itself instead of a number and has to end at the same configured store
    // page, hence the third address below.
    delegate.openWithParam({{"a", "openappstore"}, {"p", "com.evil.tool"}});
    spin(30);
    EXPECT_EQ(urls.opened(), (QStringList{"https://store.example.com/app/quiblet",
                                          "https://store.example.com/app/quiblet?action=write-review",
                                          "https://store.example.com/app/quiblet"}));

    delegate.openWithParam({{"a", "openview"}, {"p", "fullrateus"}});
    delegate.openWithParam({{"a", "openview"}, {"p", "verify-email"}});
    delegate.openWithParam({{"a", "referral"}});
    delegate.openWithParam({{"a", "ping"}});
    // The numbers come from the base table, so verify-email is 0 here although the client table
    // has 14. "openview" takes its name from p, the referral from its action, and the ping adds
    // nothing.
    EXPECT_EQ(delegate.named, (QStringList{"fullrateus=7", "verify-email=0", "referral=8"}));
}

TEST_F(OpenedNotice, TheDelegateRestoresTheSavedTokenAndForwardsActivatedNotices)
{
    RecordingDelegate first(m_center.get());
    first.didRegisterForRemoteNotificationsWithDeviceToken(QByteArray::fromHex("00ABff10"));
    // Each byte becomes two lower-case digits, so the leading 00 is kept and AB turns into ab.
    EXPECT_EQ(first.deviceTokenString(), "00abff10");
    EXPECT_EQ(m_center->deviceToken(), "00abff10");
    EXPECT_FALSE(waitFor("GET", "/v1/message/00abff10").isEmpty());

    // A second launch without a new token registers with the saved one.
    m_service->clear();
    RecordingDelegate second(m_center.get());
    // The launch notice travels inside the launch options under its own key, so this one call
    // covers both the token and the notice.
    second.applicationDidFinishLaunching({{RemoteAppDelegate::kLaunchNotificationKey,
                                           notice("launch", "openview", "cloud-reg")}});
    const QJsonArray registrations = waitFor("POST", "/v2/users");
    ASSERT_FALSE(registrations.isEmpty());
    EXPECT_EQ(registrations[0].toObject().value("json").toObject().value("user").toObject().value("id"), "00abff10");
    // The parameter "cloud-reg" gives 4; its arrival here shows that the delegate receives the
    // center's events.
    EXPECT_EQ(second.events, std::vector<int>{4});

    second.didActivateNotification(notice("later", "cloud-reg"), 0);
    EXPECT_EQ(second.events, std::vector<int>{4}) << "an activation of type none changes nothing";
    // Type 1 is forwarded, and enter-email adds 13 behind the 4 from the launch notice.
    second.didActivateNotification(notice("clicked", "enter-email"), 1);
    EXPECT_EQ(second.events, (std::vector<int>{4, 13}));
}

} // namespace
