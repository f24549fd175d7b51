// The drawn indicators, probed pixel by pixel: the ring, the line, the
// level bar and its ticks, the slider's track.

#include "app/shell/widgets/LineProcessView.h"
#include "app/shell/widgets/ProgressBarView.h"
#include "app/shell/widgets/SliderBarCell.h"
#include "app/shell/widgets/VolumnCalibView.h"
#include "app/shell/widgets/VolumnView.h"
#include "tests/shell/widgets/WidgetTestSupport.h"

#include <QtCore/QVariantAnimation>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Each test here gives a widget a size and a value, draws it through grabOnWhite and compares
// single pixels of the picture with expected colours. The tables pair an input with probe points
// on either side of the place where the fill should end, so a fill that is too long or too short
// shows up. Widgets that move by animation are waited for before their picture is taken.
const QColor kBlue(70, 136, 248);
const QColor kRingGrey(Qt::lightGray);
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Draws a view that the caller keeps owning. The temporary window takes the view's size and holds
// it at 0, 0, so a pixel of the picture has the same coordinates as in the view. The view must
// therefore be resized before the call.
QImage grabOnWhite(QWidget *view, const QString &name)
{
    QWidget window;
    // Places the view leaves unpainted come out white, which the line and tick tests rely on to
    // tell background from drawing.
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qt::white);
    window.setPalette(palette);
    window.resize(view->size());
    view->setParent(&window);
    view->move(0, 0);
    view->show();
    shelltest::showAndWait(&window);
    const QImage shot = shelltest::saveShot(&window, name);
    // A QWidget deletes its children when it dies, and the callers' views live on the stack, so
    // the view has to leave before the window is destroyed. Leaving also hides it; the next grab
    // shows it again.
    view->setParent(nullptr);
    return shot;
}

// The ring's pixel at a clock position (hours, 12 at the top).
QColor ringAt(const QImage &shot, double hours, double radius)
{
    // Clockwise from the top, x follows the sine and y the negative cosine, since y grows
    // downwards in an image. With a 200 pixel picture and radius 88.75, 1.5 hours is 45 degrees
    // and gives pixel (162, 37).
    const double angle = hours / 12.0 * 2 * M_PI;
    const double x = shot.width() / 2.0 + radius * std::sin(angle);
    const double y = shot.height() / 2.0 - radius * std::cos(angle);
    return shot.pixelColor(int(x), int(y));
}

// A share of the ring ends at percent / 100 * 12 hours: 25 ends at 3 o'clock, 75 at 9. The probes
// at 1.5, 4 and 10 hours stand for 12.5, 33.3 and 83.3 percent. 12.34 percent ends at 1.48 hours,
// so the first probe is still grey, less than a pixel past the end. Values out of range are held
// to 0 or 100, and NaN counts as 0.
TEST(ProgressBarView, RingFillsClockwiseFromTwelve)
{
    const struct {
        const char *name;
        float percent;
        bool blueAtHalfPastOne, blueAtFour, blueAtTen;
        const char *label;
    } rows[] = {
        {"a quarter", 25, true, false, false, "25.0%"},
        {"one decimal", 12.34f, false, false, false, "12.3%"},
        {"three quarters", 75, true, true, false, "75.0%"},
        // The label says what the ring shows.
        {"over full is full", 250, true, true, true, "100.0%"},
        {"infinity is full", std::numeric_limits<float>::infinity(), true, true, true, "100.0%"},
        {"below zero is empty", -40, false, false, false, "0.0%"},
        {"minus infinity is empty", -std::numeric_limits<float>::infinity(), false, false, false, "0.0%"},
        {"NaN is empty", kNaN, false, false, false, "0.0%"},
    };
    for (const auto &row : rows) {
        ProgressBarView view;
        view.resize(200, 200);
        // Without animation the label and the ring have their final state at once, so both can be
        // read without waiting.
        view.setPercent(row.percent, false);
        EXPECT_EQ(view.progressLabel()->text(), row.label) << row.name;
        const QImage shot = grabOnWhite(&view, QStringLiteral("ring-%1").arg(row.percent));
        const double r = view.ringRadius();
        // For a 200 pixel view this is 88.75. The probes use the same radius, so a change to it
        // moves them along with the ring.
        EXPECT_FLOAT_EQ(view.ringRadius(), (200 - 2.5f) / 2 - 10);
        if (row.percent == 25) {
            EXPECT_TRUE(shelltest::near(ringAt(shot, 9, r), kRingGrey)) << "grey at 9 o'clock";
        }
        auto isBlue = [&](double hours) { return shelltest::near(ringAt(shot, hours, r), kBlue); };
        auto isGrey = [&](double hours) { return shelltest::near(ringAt(shot, hours, r), kRingGrey); };
        EXPECT_EQ(isBlue(1.5), row.blueAtHalfPastOne) << row.name;
        EXPECT_EQ(isBlue(4), row.blueAtFour) << row.name;
        EXPECT_EQ(isBlue(10), row.blueAtTen) << row.name;
        // Not being blue is too little to ask, as bare background would pass too; the grey shows
        // that the track is drawn there.
        if (!row.blueAtTen) {
            EXPECT_TRUE(isGrey(10)) << row.name;
        }
        if (!row.blueAtHalfPastOne) {
            EXPECT_TRUE(isGrey(1.5)) << row.name;
        }
    }
}

TEST(ProgressBarView, StartsAtSeventyPercentAndAnimates)
{
    ProgressBarView view;
    view.resize(200, 200);
    EXPECT_FLOAT_EQ(view.progressValue(), 0.7f);
    const QImage before = grabOnWhite(&view, "ring-initial");
    EXPECT_TRUE(shelltest::near(ringAt(before, 7, view.ringRadius()), kBlue));
    EXPECT_TRUE(shelltest::near(ringAt(before, 10, view.ringRadius()), kRingGrey));
    view.setPercent(10, true);
    // The ring eases to the new share; the animation goes when done.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.findChildren<QVariantAnimation *>().isEmpty(); }, 5000));
    const QImage after = grabOnWhite(&view, "ring-animated");
    EXPECT_TRUE(shelltest::near(ringAt(after, 7, view.ringRadius()), kRingGrey));
    // This setter takes a fraction from 0 to 1, unlike setPercent with its 0 to 100. 0.5 ends at 6
    // o'clock, just past the probe at 5.
    view.setProgressValue(0.5f);
    const QImage stored = grabOnWhite(&view, "ring-stored");
    EXPECT_TRUE(shelltest::near(ringAt(stored, 5, view.ringRadius()), kBlue)) << "shown at the next repaint";
}

// A quarter of 200 pixels is 50, so x 40 is filled and x 60 is track. In the first row the total
// of 0.5 is raised to 1; were it kept, the share would be a half and x 60 would be filled too. A
// total of 0 stays 0 and gives an empty line.
TEST(LineProcessView, FillsItsShareOfTheWidth)
{
    const QColor track(204, 204, 204);
    const QColor fore(0, 255, 166);
    const struct {
        const char *name;
        float current, total;
        qint64 lineWidth;
        bool foreAt40, foreAt60, foreAt190;
        float totalAfter;
    } rows[] = {
        {"a quarter: total 0.5 becomes 1", 0.25f, 0.5f, 4, true, false, false, 1.0f},
        {"no total: track only", 0.25f, 0, 4, false, false, false, 0},
        {"current above total: to the end", 3, 2, 4, true, true, true, 2},
        {"NaN current: track only", kNaN, 1, 4, false, false, false, 1},
        {"line width 0 draws 2 wide", 0.25f, 1, 0, true, false, false, 1},
    };
    for (const auto &row : rows) {
        LineProcessView view;
        view.resize(200, 10);
        view.setCurrentProcess(row.current);
        view.setTotalProcess(row.total);
        view.setLineWidth(row.lineWidth);
        // The cut to 20 characters counts the prefix, so two rows need titles that differ within
        // their first 15 characters to get different picture names.
        const QImage shot = grabOnWhite(&view, QStringLiteral("line-%1").arg(row.name).left(20));
        EXPECT_EQ(shelltest::near(shot.pixelColor(40, 5), fore, 4), row.foreAt40) << row.name;
        EXPECT_EQ(shelltest::near(shot.pixelColor(60, 5), fore, 4), row.foreAt60) << row.name;
        EXPECT_EQ(shelltest::near(shot.pixelColor(190, 5), fore, 4), row.foreAt190) << row.name;
        if (!row.foreAt60) {
            EXPECT_TRUE(shelltest::near(shot.pixelColor(60, 5), track, 4)) << row.name;
        }
        EXPECT_FLOAT_EQ(view.totalProcess(), row.totalAfter) << row.name;
        if (row.lineWidth == 0) {
            EXPECT_EQ(view.lineWidth(), 2);
            EXPECT_TRUE(shelltest::near(shot.pixelColor(60, 4), track, 4));
            EXPECT_TRUE(shelltest::near(shot.pixelColor(60, 2), Qt::white, 4));
        }
    }
}

TEST(VolumnView, BarEasesToItsShareOfTheWidth)
{
    const struct {
        double value;
        int width;
    } rows[] = {{1.0, 200}, {0.25, 50}, {0, 0}, {2.0, 200}, {-1, 0}, {std::nan(""), 0}};
    // One view serves all rows, so the bar starts each time from the width the previous row left.
    // Going from 0 to 2.0 makes it grow to the full 200 and no further.
    VolumnView view;
    view.resize(200, 12);
    for (const auto &row : rows) {
        view.setValue(row.value);
        EXPECT_TRUE(QTest::qWaitFor([&] { return view.valueView()->width() == row.width; }, 5000))
            << row.value << " ends at " << view.valueView()->width();
    }
    view.setValue(0.5);
    // An ASSERT, because the two pixels below mean nothing unless the bar's edge has come to rest
    // at 100, midway between them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.valueView()->width() == 100; }, 5000));
    const QImage shot = grabOnWhite(&view, "level");
    EXPECT_TRUE(shelltest::near(shot.pixelColor(50, 6), QColor(0, 255, 166), 4));
    EXPECT_TRUE(shelltest::near(shot.pixelColor(150, 6), QColor(204, 204, 204), 4));
}

// Ticks stand every 10 pixels, with long ones at 0, 20 and 40. A long tick still has ink 3 pixels
// from its edge and none at 7; a short one has ink at 1 and none at 4.
TEST(VolumnCalibView, FiveTicksStandOrHang)
{
    for (bool down : {false, true}) {
        VolumnCalibView view;
        view.resize(42, 12);
        view.setIsDown(down);
        const QImage shot = grabOnWhite(&view, down ? "ticks-down" : "ticks-up");
        // Distances count from the edge the ticks grow from: the top row, y 0, when down is set,
        // otherwise the bottom row, y 11. The same checks thus serve both directions.
        auto inked = [&](int x, int distanceFromEdge) {
            const int y = down ? distanceFromEdge : 11 - distanceFromEdge;
            return !shelltest::near(shot.pixelColor(x, y), Qt::white, 8);
        };
        for (int x : {0, 20, 40}) {
            EXPECT_TRUE(inked(x, 1)) << down << " long tick " << x;
            EXPECT_TRUE(inked(x, 3)) << down << " long tick " << x;
            EXPECT_FALSE(inked(x, 7)) << down << " long tick " << x;
        }
        for (int x : {10, 30}) {
            EXPECT_TRUE(inked(x, 1)) << down << " short tick " << x;
            EXPECT_FALSE(inked(x, 4)) << down << " short tick " << x;
        }
        EXPECT_FALSE(inked(5, 1)) << "between ticks";
    }
}

// The fraction is (value - minimum) / (maximum - minimum): for -50 to 50 the value 0 gives 50 /
// 100 = 0.5. A range of 5 to 5 gives 0 where the plain division would be 0 / 0. At width 208 a
// half fills 100 pixels, so x 30 is inside the fill and x 180 beyond it.
TEST(SliderBarCell, TrackFillFollowsTheValue)
{
    const QColor grey(193, 193, 193);
    const QColor green(34, 255, 166);
    const QColor disabledGrey(170, 170, 170);
    const struct {
        const char *name;
        int minimum, maximum, value;
        bool disabled;
        double fraction;
        QColor at30;
    } rows[] = {
        {"half", 0, 100, 50, false, 0.5, green},
        {"at minimum: grey only", 0, 100, 0, false, 0, grey},
        {"empty range", 5, 5, 5, false, 0, grey},
        {"disabled look", 0, 100, 50, true, 0.5, disabledGrey},
        {"negative range", -50, 50, 0, false, 0.5, green},
    };
    for (const auto &row : rows) {
        SliderBarCell slider;
        slider.resize(208, 20);
        slider.setRange(row.minimum, row.maximum);
        slider.setValue(row.value);
        slider.setDisabled(row.disabled);
        EXPECT_DOUBLE_EQ(slider.fraction(), row.fraction) << row.name;
        EXPECT_TRUE(slider.isEnabled()) << "the disabled look leaves the slider working";
        const QImage shot = grabOnWhite(&slider, QStringLiteral("slider-%1").arg(row.name).left(24));
        // The height comes from the slider's own track rectangle, so the probes stay on the track
        // if its layout changes.
        const int y = int(slider.trackRect().center().y());
        EXPECT_TRUE(shelltest::near(shot.pixelColor(30, y), row.at30, 6)) << row.name;
        // The fill ends at f (width - 8); the track goes on grey.
        EXPECT_TRUE(shelltest::near(shot.pixelColor(180, y), grey, 6)) << row.name;
    }
}

} // namespace
