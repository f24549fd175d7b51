/*
 * Exercises registration, posting and removal on local centers, with handlers that append to a
 * shared list so that delivery order can be compared. Posting calls the handlers before it
 * returns, which is why the lists are checked at once, without an event loop. Observers are
 * identified by address alone; the integers behind them are never read.
 */
#include "platform/foundation/NotificationCenter.h"

#include <gtest/gtest.h>

using platform::Notification;
using platform::NotificationCenter;

TEST(NotificationCenter, DeliversInRegistrationOrderWithObjectAndUserInfo)
{
    NotificationCenter center;
    QStringList calls;
    int a = 0, b = 0;
    center.addObserver(&a, QStringLiteral("Changed"), [&](const Notification &n) {
        calls << QStringLiteral("a:") + n.object.toMap().value("k").toString();
    });
    center.addObserver(&b, QStringLiteral("Changed"), [&](const Notification &n) {
        calls << QStringLiteral("b:") + n.userInfo.value("u").toString();
    });
    center.addObserver(&b, QStringLiteral("Other"), [&](const Notification &) { calls << QStringLiteral("other"); });
    // An empty name subscribes to every notification, and such an observer still takes its place
    // in registration order.
    center.addObserver(&a, QString(), [&](const Notification &n) { calls << QStringLiteral("any:") + n.name; });

    center.postNotification(QStringLiteral("Changed"), QVariantMap{{"k", "v"}}, {{"u", "w"}});
    EXPECT_EQ(calls, (QStringList{"a:v", "b:w", "any:Changed"}));

    calls.clear();
    // Removal by name leaves b's "Other" registration standing. The next post carries no object,
    // so a's handler finds an empty map and logs just "a:".
    center.removeObserver(&b, QStringLiteral("Changed"));
    center.postNotification(QStringLiteral("Changed"));
    center.postNotification(QStringLiteral("Other"));
    EXPECT_EQ(calls, (QStringList{"a:", "any:Changed", "other", "any:Other"}));

    calls.clear();
    // Without a name, all of a's registrations go, including the catch-all. As b no longer listens
    // for "Changed", nothing is called.
    center.removeObserver(&a);
    center.postNotification(QStringLiteral("Changed"));
    EXPECT_TRUE(calls.isEmpty());
}

TEST(NotificationCenter, ObserversMayRemoveAndAddDuringDelivery)
{
    NotificationCenter center;
    QStringList calls;
    int first = 0, second = 0, third = 0, late = 0;
    center.addObserver(&first, QStringLiteral("N"), [&](const Notification &) {
        calls << QStringLiteral("first");
        center.removeObserver(&first);   // itself
        center.removeObserver(&second);  // one not yet called
        center.addObserver(&late, QStringLiteral("N"), [&](const Notification &) { calls << QStringLiteral("late"); });
    });
    center.addObserver(&second, QStringLiteral("N"), [&](const Notification &) { calls << QStringLiteral("second"); });
    center.addObserver(&third, QStringLiteral("N"), [&](const Notification &) { calls << QStringLiteral("third"); });

    // The first handler changes the list while it is being delivered: second is skipped although
    // its turn had not come, and late, added during this post, has to wait for the next one.
    center.postNotification(QStringLiteral("N"));
    EXPECT_EQ(calls, (QStringList{"first", "third"}));

    calls.clear();
    center.postNotification(QStringLiteral("N"));
    EXPECT_EQ(calls, (QStringList{"third", "late"}));
}

TEST(NotificationCenter, NestedPostsDeliverCompletely)
{
    NotificationCenter center;
    QStringList calls;
    int owner = 0;
    // The inner post finishes inside this handler, so "inner" directly follows "outer".
    center.addObserver(&owner, QStringLiteral("Outer"), [&](const Notification &) {
        calls << QStringLiteral("outer");
        center.postNotification(QStringLiteral("Inner"));
    });
    center.addObserver(&owner, QStringLiteral("Inner"), [&](const Notification &) { calls << QStringLiteral("inner"); });
    center.postNotification(QStringLiteral("Outer"));
    EXPECT_EQ(calls, (QStringList{"outer", "inner"}));
}
