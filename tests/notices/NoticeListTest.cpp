// The pure parts of the notice client: ordering, insertion against the
// permission, read flags across a refetch, launch times, event numbers,
// notice fields and the addresses a notice may open.

#include "app/notices/DeviceRegistration.h"
#include "app/notices/LaunchTimes.h"
#include "app/notices/NoticeAddress.h"
#include "app/notices/NoticeDelays.h"
#include "app/notices/NoticeEvents.h"
#include "app/notices/NoticeList.h"
#include "app/notices/RemoteNotification.h"

#include <gtest/gtest.h>

namespace {

// Feeds tables of plain values to functions of the notice client and compares what they return,
// with no service, center or event loop involved. Notices are built as bare dictionaries, and
// lists are reduced to their ids so that an expected order can be written as a list of strings.
// The tests share no state and can run in any order. Where a result depends on the time, the test
// passes a fixed one in, so the outcome does not change with the day of the run.
QVariantMap dated(const QString &id, const QString &sentAt, bool isDefault = false)
{
    QVariantMap notice{{QStringLiteral("id"), id}, {QStringLiteral("sent_at"), sentAt}};
    // This field is what puts a notice in the default group, which sorts ahead of the others
    // whatever its date.
    if (isDefault) notice.insert(QStringLiteral("version"), QStringLiteral("default"));
    return notice;
}

// Number ids come out as text, so 7.0 and "7" both read "7"; tests that must tell them apart look
// at other fields.
QStringList ids(const QVariantList &notices)
{
    QStringList result;
    for (const QVariant &notice : notices) result << notice.toMap().value(QStringLiteral("id")).toString();
    return result;
}

TEST(NoticeOrder, DefaultsFirstNewestFirstStableAndThePushDisabledNoticeFollowsThePermission)
{
    // Put into some inputs ready-made, to show that ordering neither doubles it while disallowed
    // nor keeps it once allowed.
    const QVariantMap disabled = NoticeList::notAllowedNotice();
    struct Case {
        const char *name;
        // Offsets matter: "east" at 12:00+0300 is 09:00 UTC, one hour before "new" at 10:00 UTC,
        // though its text sorts later. Likewise "b" at 01:00+0100 is the same instant as "a" and
        // "c", so the three stay in place. A time with a space instead of the T is unreadable,
        // counts as 0 and falls behind "good" from 2001.
        QVariantList input;
        bool allowed;
        QStringList expected;
    } cases[] = {
        {"newest first, offsets compared as instants",
         {dated("old", "2024-01-01T10:00:00+0000"), dated("new", "2024-01-02T10:00:00+0000"),
          dated("east", "2024-01-02T12:00:00+0300")},
         true, {"new", "east", "old"}},
        {"default notices lead, each group sorted",
         {dated("n1", "2024-03-01T00:00:00Z"), dated("d-old", "2020-01-01T00:00:00Z", true),
          dated("n2", "2024-04-01T00:00:00Z"), dated("d-new", "2021-01-01T00:00:00Z", true)},
         true, {"d-new", "d-old", "n2", "n1"}},
        {"unreadable times count as 0 and keep their order",
         {dated("bad1", "yesterday"), dated("good", "2001-01-01T00:00:00+01:00"), dated("bad2", "2024-01-01 10:00:00"),
          dated("bad3", "")},
         true, {"good", "bad1", "bad2", "bad3"}},
        {"equal times keep the given order",
         {dated("a", "2024-01-01T00:00:00Z"), dated("b", "2024-01-01T01:00:00+0100"), dated("c", "2024-01-01T00:00:00Z")},
         true, {"a", "b", "c"}},
        {"disallowed: the push-disabled notice first, once",
         {dated("x", "2024-01-01T00:00:00Z"), disabled, dated("y", "2025-01-01T00:00:00Z")},
         false, {"notAllowedNotification", "y", "x"}},
        {"disallowed on an empty list", {}, false, {"notAllowedNotification"}},
        {"allowed again: the push-disabled notice goes",
         {disabled, dated("x", "2024-01-01T00:00:00Z")}, true, {"x"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ids(NoticeList::ordered(c.input, c.allowed)), c.expected);
    }
}

TEST(NoticeOrder, InsertionKeepsThePushDisabledNoticeAtTheHead)
{
    // The new notice goes to index 0, or to index 1 when the push-disabled notice is at the head.
    // The second row shows that insertion does not add that notice itself: an empty list with the
    // permission off becomes just ["n"].
    struct Case {
        QStringList before;
        bool allowed;
        QStringList after;
    } cases[] = {
        {{}, true, {"n"}},
        {{}, false, {"n"}},
        {{"notAllowedNotification"}, false, {"notAllowedNotification", "n"}},
        {{"notAllowedNotification", "a", "b"}, false, {"notAllowedNotification", "n", "a", "b"}},
        {{"a", "b"}, true, {"n", "a", "b"}},
    };
    for (const Case &c : cases) {
        QVariantList list;
        for (const QString &id : c.before) list << QVariantMap{{QStringLiteral("id"), id}};
        NoticeList::insertByPermission(list, {{QStringLiteral("id"), QStringLiteral("n")}}, c.allowed);
        EXPECT_EQ(ids(list), c.after) << c.before.join(',').toStdString() << " allowed " << c.allowed;
    }
}

TEST(NoticeOrder, ReadFlagsFollowTheNoticeIntoTheNextReplyAndDroppedNoticesGo)
{
    // Covers a flag to carry for a text id and for a number id, a notice the reply drops, and one
    // stored without a flag.
    const QVariantList stored{QVariantMap{{"id", "a"}, {"didRead", 1}}, QVariantMap{{"id", 7}, {"didRead", 1}},
                              QVariantMap{{"id", "gone"}, {"didRead", 1}}, QVariantMap{{"id", "b"}}};
    const QVariantList reply{QVariantMap{{"id", "b"}, {"didRead", 1}}, QVariantMap{{"id", "a"}, {"content", "new text"}},
                             QVariantMap{{"id", 7.0}}, QVariantMap{{"id", "7"}}, QVariantMap{{"id", "fresh"}}};
    const QVariantList merged = NoticeList::carryReadFlags(reply, stored);
    // The order is the reply's and "gone" is not brought back. The two "7" entries are the number
    // and the text, told apart by their flags below.
    ASSERT_EQ(ids(merged), (QStringList{"b", "a", "7", "7", "fresh"}));
    // The reply itself claimed didRead 1 for "b"; the stored state decides, so the claim is
    // dropped.
    EXPECT_FALSE(RemoteNotification::didRead(merged[0].toMap())) << "the stored notice had no flag";
    EXPECT_TRUE(RemoteNotification::didRead(merged[1].toMap()));
    EXPECT_EQ(merged[1].toMap().value("content"), "new text") << "the reply's fields win";
    EXPECT_TRUE(RemoteNotification::didRead(merged[2].toMap())) << "numeric ids compare as numbers";
    EXPECT_FALSE(RemoteNotification::didRead(merged[3].toMap())) << "a text id never equals a number id";
    EXPECT_FALSE(RemoteNotification::didRead(merged[4].toMap()));
}

TEST(NoticeFields, AccessorsReadOptionsFirstAndTitlesFallBack)
{
    // The action inside options beats the top-level "a", and the v field, also read from options,
    // gives type 2.
    const QVariantMap withOptions{{"a", "top"}, {"options", QVariantMap{{"action", "openurl"}, {"p", "x"}, {"v", "v.mp4"}}}};
    EXPECT_EQ(RemoteNotification::remoteAction(withOptions), "openurl");
    EXPECT_EQ(RemoteNotification::type(withOptions), 2);
    // An empty options dictionary counts as absent. At the top level "a" then wins over "action",
    // and the i field gives type 1.
    const QVariantMap emptyOptions{{"a", "rateus"}, {"action", "openurl"}, {"options", QVariantMap{}}, {"i", "p.png"}};
    EXPECT_EQ(RemoteNotification::remoteAction(emptyOptions), "rateus");
    EXPECT_EQ(RemoteNotification::type(emptyOptions), 1);
    // An empty text is skipped like a missing one, so the title falls through from t to the alert.
    EXPECT_EQ(RemoteNotification::showTitle({{"t", ""}, {"aps", QVariantMap{{"alert", "alert"}}}}), "alert");
    EXPECT_EQ(RemoteNotification::showTitle({{"content", "c"}, {"t", "t"}}), "c");
    // The last resort is a single space, not an empty string.
    EXPECT_EQ(RemoteNotification::showTitle({}), " ");
    EXPECT_TRUE(RemoteNotification::isEqualToNotification({{"x", 1}}, {{"x", 1}})) << "no ids: whole dictionaries";
    EXPECT_FALSE(RemoteNotification::isEqualToNotification({{"x", 1}}, {{"x", 2}}));
}

TEST(LaunchTimes, OldEntriesNearestTheEndAreReplacedTheRestRemoved)
{
    // Fixed, so that the limit can be tested to the second: an entry exactly 86400 seconds old is
    // kept, while one of 90000 is old.
    const qint64 now = 1'800'000'000;
    struct Case {
        const char *name;
        QVariantList before;
        // In the first row two of three entries are old. One place is taken over by now and the
        // other is removed, which leaves {now, now - 10}. With no old entry, now is appended
        // unless it is already there.
        QVariantList after;
    } cases[] = {
        {"the example", {now - 90000, now - 100000, now - 10}, {now, now - 10}},
        {"all recent: now appended", {now - 10, now - 86400}, {now - 10, now - 86400, now}},
        {"now already there", {now - 5, now}, {now - 5, now}},
        {"empty", {}, {now}},
        {"texts from the settings file", {QString::number(now - 90000), QString::number(now - 3)}, {now, QString::number(now - 3)}},
    };
    for (const Case &c : cases) {
        const QVariantList result = LaunchTimes::afterLaunch(c.before, now);
        // Must stop the test on a mismatch, since the loop below indexes both lists by the same i.
        ASSERT_EQ(result.size(), c.after.size()) << c.name;
        // Compared as numbers because entries read from a settings file may be texts.
        for (qsizetype i = 0; i < result.size(); ++i)
            EXPECT_EQ(result[i].toLongLong(), c.after[i].toLongLong()) << c.name << " at " << i;
    }
}

TEST(NoticeEventNumbers, ClientAndBaseTables)
{
    struct Case {
        const char *event;
        int client;
        // The base table ends at 8: events numbered 10 and above for the client are 0 here. 0 also
        // stands for an unknown name, and matching is case-sensitive, so "OpenURL" gives 0 in
        // both.
        int base;
    } cases[] = {
        {"openurl", 1, 1}, {"openappstore", 2, 2}, {"rateus", 3, 3}, {"cloud-reg", 4, 4}, {"fullrateus", 7, 7},
        {"referral", 8, 8}, {"update-app", 10, 0}, {"convert_result", 11, 0}, {"notificationNotAvailable", 12, 0},
        {"enter-email", 13, 0}, {"verify-email", 14, 0}, {"promoactivity", 0, 0}, {"", 0, 0}, {"OpenURL", 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(NoticeEvents::number(QString::fromLatin1(c.event)), c.client) << c.event;
        EXPECT_EQ(NoticeEvents::baseNumber(QString::fromLatin1(c.event)), c.base) << c.event;
    }
}

TEST(NoticeAddresses, OnlyWebAddressesAndBareHostsGetHttps)
{
    struct Case {
        const char *text;
        const char *opened;   // empty: refused
    } cases[] = {
        {"www.example.com", "https://www.example.com"},
        {"example.com/promo?x=1", "https://example.com/promo?x=1"},
        {"example.com:8080/x", "https://example.com:8080/x"},
        {" https://example.com/a ", "https://example.com/a"},
        {"http://example.com", "http://example.com"},
        {"HTTPS://Example.com", "https://example.com"},
        {"file:///etc/passwd", ""},
        {"mailto:someone@example.com", ""},
        {"ftp://example.com/file", ""},
        {"javascript:alert(1)", ""},
        {"steam://run/1", ""},
        {"httpx://example.com", ""},
        {"https:///nohost", ""},
        {"//example.com", ""},
        {"", ""},
    };
    // A refused address comes back as an empty QUrl, whose text is the empty string in the table.
    for (const Case &c : cases)
        EXPECT_EQ(NoticeAddress::webAddress(QString::fromLatin1(c.text)).toString(), QString::fromLatin1(c.opened)) << c.text;

    EXPECT_TRUE(NoticeAddress::maySend("https://notices.example.com/v2/users"));
    // Plain http is accepted for the local machine alone; the ftp line below shows that a local
    // host does not excuse another scheme.
    EXPECT_TRUE(NoticeAddress::maySend("http://127.0.0.1:9/v2/users"));
    EXPECT_TRUE(NoticeAddress::maySend("http://localhost/v2/users"));
    EXPECT_FALSE(NoticeAddress::maySend("http://notices.example.com/v2/users"));
    EXPECT_FALSE(NoticeAddress::maySend("ftp://127.0.0.1/v2/users"));
    // With an empty base just the path is left, which has neither scheme nor host.
    EXPECT_FALSE(NoticeAddress::maySend("/v2/users")) << "an unset base";
}

TEST(DeviceRegistration, LanguagesAsTheirLocaleIdentifiersNameThem)
{
    struct Case {
        const char *locale;
        // The script appears for Chinese and Serbian but not for English, German or Portuguese:
        // zh_TW gains Hant, while de_DE simply becomes de-DE.
        const char *expected;
    } cases[] = {
        {"en_US", "en-US"}, {"zh_TW", "zh-Hant-TW"}, {"zh_CN", "zh-Hans-CN"}, {"zh_HK", "zh-Hant-HK"},
        {"sr_RS", "sr-Cyrl-RS"}, {"de_DE", "de-DE"}, {"pt_BR", "pt-BR"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DeviceRegistration::languageString(QLocale(QString::fromLatin1(c.locale))), QString::fromLatin1(c.expected))
            << c.locale;
    // The C locale names no language, so there is nothing to send.
    EXPECT_EQ(DeviceRegistration::languageString(QLocale::c()), QString());
}

TEST(DeviceRegistration, TimeZoneOffsetsTruncateTowardZero)
{
    // A January date settles summer time: Adelaide is then at +10:30 and gives 10, St. John's at
    // -3:30 and gives -3.
    const QDateTime when(QDate(2024, 1, 15), QTime(12, 0), Qt::UTC);
    struct Case {
        const char *zone;
        // Truncation shows in the negative zones: Marquesas at -9:30 gives -9, where rounding down
        // would give -10.
        int hours;
    } cases[] = {
        {"Asia/Kolkata", 5}, {"Pacific/Marquesas", -9}, {"America/St_Johns", -3}, {"Asia/Kathmandu", 5},
        {"UTC", 0}, {"Australia/Adelaide", 10},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DeviceRegistration::timeZoneOffset(QTimeZone(c.zone), when), c.hours) << c.zone;
}

TEST(NoticeDelays, TheShippedWaits)
{
    // The service tests install much shorter waits, so a changed default would go unnoticed there;
    // this is where it fails.
    const NoticeDelays shipped;
    EXPECT_EQ(shipped.registrationMs, 100);
    EXPECT_EQ(shipped.newsMs, 100);
    EXPECT_EQ(shipped.retryMs, 2000);
    EXPECT_EQ(shipped.openMs, 1000);
}

} // namespace
