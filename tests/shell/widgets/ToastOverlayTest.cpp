// The toast (size, place, lines, timeline) and the busy overlay (clicks
// swallowed while it is there, delivered after).

#include "app/shell/widgets/BusySpinner.h"
#include "app/shell/widgets/CustomAlertView.h"
#include "app/shell/widgets/CustomWaitingView.h"
#include "app/shell/widgets/PixelFont.h"
#include "app/shell/widgets/ViewCentering.h"
#include "tests/shell/widgets/WidgetTestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtGui/QFontMetricsF>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

namespace {

TEST(CustomAlertView, EmptyMessageIsASixtyByThirtyBubbleInTheMiddle)
{
    for (const QString &message : {QString(), QString("")}) {
        QWidget host;
        host.resize(400, 300);
        shelltest::showAndWait(&host);
        CustomAlertView *toast = CustomAlertView::alertViewWithMessage(message, &host);
        // A host of 400 by 300 leaves 340 and 270 beside a bubble of 60 by 30, and half of that is
        // 170 and 135. With no lines there is only this margin, the same 60 and 30 that are added
        // around a measured text.
        EXPECT_EQ(toast->geometry(), QRect(170, 135, 60, 30));
        EXPECT_TRUE(toast->messageLayout().lines.isEmpty());
    }
}

TEST(CustomAlertView, SizeFollowsTheMeasuredMessage)
{
    QWidget host;
    host.resize(800, 600);
    shelltest::showAndWait(&host);
    CustomAlertView *toast = CustomAlertView::alertViewWithMessage("Saved", &host);
    const QSize text = toast->messageLayout().size;
    EXPECT_GT(text.width(), 0);
    EXPECT_EQ(text.height(), qCeil(QFontMetricsF(shell::pixelFont(16)).height()));
    EXPECT_EQ(toast->size(), QSize(text.width() + 60, text.height() + 30));
    // QRect::center rounds down, here to 399 across the host. A toast 100 wide at 350 and one 101
    // wide at 349 both end at 449 and give 399 too, so odd and even text widths pass alike.
    EXPECT_EQ(toast->geometry().center(), host.rect().center());
    // The picture once the toast has faded in.
    EXPECT_TRUE(QTest::qWaitFor([&] { return toast->currentOpacity() == 1.0; }, 5000));
    shelltest::saveShot(&host, "toast");
}

TEST(ToastLayout, LongWordsBreakAndTheLastLineElides)
{
    const QFont font = shell::pixelFont(16);
    const QString word(300, QLatin1Char('W'));
    const shell::ToastLayout wide = shell::ToastLayout::measure(word, font, {500, 1000});
    EXPECT_GT(wide.lines.size(), 1) << "a word wider than the toast is broken";
    EXPECT_LE(wide.size.width(), 500);

    QString many;
    for (int i = 0; i < 200; ++i) many += QStringLiteral("word ");
    const QFontMetricsF metrics(font);
    // Two and a half line heights hold two whole lines and no third, whatever the font measures:
    // at a height of 20 the limit is 50, where two lines need 40 and three would need 60.
    const int twoLines = int(metrics.height() * 2.5);
    const shell::ToastLayout tall = shell::ToastLayout::measure(many, font, {300, twoLines});
    ASSERT_EQ(tall.lines.size(), 2);
    EXPECT_TRUE(tall.lines.last().endsWith(QChar(0x2026))) << tall.lines.last().toStdString();
    EXPECT_LE(tall.size.height(), twoLines);
    EXPECT_LE(tall.size.width(), 300);
}

TEST(ToastLayout, WidthIsCappedAtFiveHundred)
{
    QWidget host;
    // The host is far wider than the cap, so it is the cap that stops the text at 500 and the
    // toast at 500 + 60 = 560.
    host.resize(1600, 400);
    shelltest::showAndWait(&host);
    QString many;
    for (int i = 0; i < 60; ++i) many += QStringLiteral("text ");
    CustomAlertView *toast = CustomAlertView::alertViewWithMessage(many, &host);
    EXPECT_LE(toast->width(), 560);
    EXPECT_GT(toast->messageLayout().lines.size(), 1);
}

TEST(CustomAlertView, FadesAndIsGoneByThreeSeconds)
{
    QWidget host;
    host.resize(300, 200);
    shelltest::showAndWait(&host);
    QElapsedTimer clock;
    // The clock starts before the toast is made, so its reading is never behind the toast's age,
    // and a reading under a limit proves the toast is younger than that too.
    clock.start();
    QPointer<CustomAlertView> toast = CustomAlertView::alertViewWithMessage("Saved", &host);
    QTest::qWait(150);
    // A busy machine can hold the wait past the fade-in; only a timely look
    // can see it.
    if (clock.elapsed() < 250) {
        EXPECT_LT(toast->currentOpacity(), 0.95) << "fading in";
    }
    QTest::qWait(1200);
    ASSERT_FALSE(toast.isNull());
    if (clock.elapsed() < 2000) {
        EXPECT_DOUBLE_EQ(toast->currentOpacity(), 1.0);
    }
    // Gone at three seconds; the bound leaves room for late timers, never
    // for an early end.
    EXPECT_TRUE(QTest::qWaitFor([&] { return toast.isNull(); }, 6000 - int(clock.elapsed())));
    EXPECT_GE(clock.elapsed(), 2500);
}

TEST(CustomAlertView, TwoToastsKeepTheirOwnTimelines)
{
    QWidget host;
    host.resize(300, 200);
    shelltest::showAndWait(&host);
    QPointer<CustomAlertView> first = CustomAlertView::alertViewWithMessage("one", &host);
    // With this offset the second toast has about a second left when the first one ends, so its
    // being alive has to be checked directly after that wait.
    QTest::qWait(1000);
    QPointer<CustomAlertView> second = CustomAlertView::alertViewWithMessage("two", &host);
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, 2500));
    EXPECT_FALSE(second.isNull());
    EXPECT_TRUE(QTest::qWaitFor([&] { return second.isNull(); }, 2500));
}

TEST(CustomAlertView, FinishedBlockRunsOnce)
{
    QWidget host;
    host.resize(300, 200);
    auto *toast = CustomAlertView::alertViewWithMessage("x", &host);
    int calls = 0;
    toast->alphaAnimation(0, 1, 0.05f, [&] { ++calls; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls > 0; }, 5000));
    // One more turn of the event loop gives a second call the chance to show up before the count
    // is compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
}

// A widget that counts the mouse events it receives.
class Counter : public QWidget {
public:
    using QWidget::QWidget;
    int presses = 0, releases = 0, doubles = 0;

protected:
    // The QWidget handlers, which ignore the event, are not called, so a click that reaches this
    // widget stops here and is not passed on to the window.
    void mousePressEvent(QMouseEvent *) override { ++presses; }
    void mouseReleaseEvent(QMouseEvent *) override { ++releases; }
    void mouseDoubleClickEvent(QMouseEvent *) override { ++doubles; }
};

TEST(CustomWaitingView, SwallowsClicksUntilRemoved)
{
    QWidget window;
    window.resize(400, 300);
    auto *host = new Counter(&window);
    host->setGeometry(50, 50, 300, 200);
    auto *button = new QPushButton("Go", host);
    button->setGeometry(10, 10, 80, 30);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    shelltest::showAndWait(&window);

    CustomWaitingView *overlay = CustomWaitingView::showOver(host);
    EXPECT_EQ(overlay->geometry(), host->rect());
    EXPECT_TRUE(overlay->indicator()->isAnimating());
    EXPECT_EQ(overlay->indicator()->geometry().center(), overlay->rect().center());
    shelltest::saveShot(&window, "busy-overlay");
    // The clicks go to the window, whose hit test picks the widget under the point. Sent straight
    // to the button, they would pass the overlay by.
    QWindow *handle = window.windowHandle();
    // The host sits at (50, 50), so this point is (20, 20) inside it, on the button that spans 10
    // to 90 and 10 to 40. The next one is (200, 150) inside the host, clear of the button.
    const QPoint onButton(50 + 20, 50 + 20);
    const QPoint onHost(50 + 200, 50 + 150);
    for (const QPoint &at : {onButton, onHost}) {
        QTest::mouseClick(handle, Qt::LeftButton, {}, at);
        QTest::mouseDClick(handle, Qt::LeftButton, {}, at);
    }
    QApplication::processEvents();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(host->presses + host->releases + host->doubles, 0);

    host->resize(320, 220);
    EXPECT_EQ(overlay->geometry(), host->rect()) << "follows its host";

    CustomWaitingView::showOver(host);
    // The count is taken with no event loop turn in between, so the first overlay has to leave the
    // host at once. The overlay pointer is not used from here on.
    EXPECT_EQ(shelltest::countOf<CustomWaitingView>(host), 1) << "a second showing replaces the first";
    CustomWaitingView::removeFrom(host);
    EXPECT_EQ(CustomWaitingView::overlayOf(host), nullptr);
    QTest::mouseClick(handle, Qt::LeftButton, {}, onButton);
    QTest::mouseClick(handle, Qt::LeftButton, {}, onHost);
    QApplication::processEvents();
    EXPECT_EQ(clicks, 1);
    // Of the two clicks only the one beside the button is the host's, as the button keeps its own.
    EXPECT_EQ(host->presses, 1);
}

TEST(ViewCentering, CentresInTheParentOrLeavesAlone)
{
    QWidget parent;
    parent.resize(200, 100);
    auto *child = new QWidget(&parent);
    child->setGeometry(3, 4, 50, 20);
    shell::centerInParent(child);
    // Half of 200 - 50 is 75 and half of 100 - 20 is 40; the size stays as it was.
    EXPECT_EQ(child->geometry(), QRect(75, 40, 50, 20));
    QWidget alone;
    alone.setGeometry(3, 4, 50, 20);
    shell::centerInParent(&alone);
    EXPECT_EQ(alone.pos(), QPoint(3, 4));
}

} // namespace
