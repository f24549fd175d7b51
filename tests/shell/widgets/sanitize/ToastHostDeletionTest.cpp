// A toast whose host goes away mid-way: its delayed steps and animations
// must end with it (checked under AddressSanitizer).

#include "app/shell/widgets/CustomAlertView.h"

#include <QtTest/QTest>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(CustomAlertViewLifetime, HostDeletedAtEveryStep)
{
    // Into the fade-in, before the hold, during the hold, in the fade-out.
    for (int deleteAfter : {100, 400, 1500, 2400}) {
        auto host = std::make_unique<QWidget>();
        host->resize(300, 200);
        host->show();
        QPointer<CustomAlertView> toast = CustomAlertView::alertViewWithMessage("Saved", host.get());
        ASSERT_FALSE(toast.isNull());
        QTest::qWait(deleteAfter);
        host.reset();
        EXPECT_TRUE(toast.isNull()) << deleteAfter;
        // Every step the toast had scheduled would have run by now.
        QTest::qWait(3000 - deleteAfter);
    }
}

TEST(CustomAlertViewLifetime, FinishedBlockDroppedWithItsToast)
{
    auto host = std::make_unique<QWidget>();
    int calls = 0;
    CustomAlertView *toast = CustomAlertView::alertViewWithMessage("x", host.get());
    toast->alphaAnimation(0, 1, 0.2f, [&] { ++calls; });
    host.reset();
    QTest::qWait(400);
    EXPECT_EQ(calls, 0);
}

} // namespace
