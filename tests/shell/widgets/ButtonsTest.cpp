// Toggles, links and segments: focus, states, tags and their drawing.

#include "app/shell/widgets/ButtonTitleStyle.h"
#include "app/shell/widgets/ColorView.h"
#include "app/shell/widgets/HyperLinkButton.h"
#include "app/shell/widgets/InterfaceImage.h"
#include "app/shell/widgets/SegmentButton.h"
#include "app/shell/widgets/SegmentControlView.h"
#include "app/shell/widgets/SliderBarCell.h"
#include "app/shell/widgets/StatusButton.h"
#include "tests/shell/widgets/WidgetTestSupport.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

namespace {

// Builds small windows with the button, segment and swatch widgets, then checks their state
// through getters and their drawing through pixels of a saved screenshot. Clicks are sent to the
// native window in window coordinates, so Qt's own hit testing picks the widget and the geometry
// set in each test matters. The tests show that the widgets leave decisions to their owner: a
// status button changes its picture when told to, and a segment row reports the chosen index
// through an action.
TEST(StatusButton, ShowsTheImageOfItsStateAndNeverTogglesItself)
{
    QWidget window;
    window.resize(100, 60);
    auto *button = new StatusButton(&window);
    button->setGeometry(10, 10, 28, 28);
    shelltest::showAndWait(&window);
    const QImage normal = shell::InterfaceImage::named("ic_triangle_light");
    const QImage selected = shell::InterfaceImage::named("ic_check_white");
    ASSERT_FALSE(normal.isNull());
    ASSERT_FALSE(selected.isNull());
    button->setNormalImage(normal);
    button->setIsSelected(true);
    // Selecting before a selected image exists shows nothing; the normal image does not stand in
    // for it.
    EXPECT_TRUE(button->shownImage().isNull()) << "no selected image yet";
    button->setSelectedImage(selected);
    EXPECT_TRUE(button->shownImage().isNull()) << "a new image waits for setIsSelected";
    // The state is already true here, yet the call must still apply the new image, so the setter
    // cannot return early when the value is unchanged.
    button->setIsSelected(true);
    EXPECT_EQ(button->shownImage(), selected);
    int clicks = 0;
    QObject::connect(button, &QAbstractButton::clicked, [&] { ++clicks; });
    // (24, 24) is the middle of the button: offset 10 plus half of its size of 28.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(24, 24));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(button->isSelected()) << "the owner decides the state";
    button->setIsSelected(false);
    EXPECT_EQ(button->shownImage(), normal);
    shelltest::saveShot(&window, "status-button");
}

// A focused button takes Space as a click, so each of these widgets must refuse focus for the key
// to be left to the window.
TEST(Buttons, NoneTakesKeyboardFocusSoSpaceStaysAShortcut)
{
    QWidget window;
    StatusButton status(&window);
    SegmentButton segment(&window);
    HyperLinkButton link("Sign up", &window);
    SliderBarCell slider(&window);
    // The list type is spelled out because the four pointers have different classes and no common
    // type could be deduced from them.
    for (QWidget *widget : std::initializer_list<QWidget *>{&status, &segment, &link, &slider})
        EXPECT_EQ(widget->focusPolicy(), Qt::NoFocus) << widget->metaObject()->className();
    EXPECT_TRUE(link.font().underline());
}

TEST(ButtonTitleStyle, RecoloursAndUnderlines)
{
    QPushButton button("Title");
    shell::addUnderlineAndColor(&button, Qt::red);
    EXPECT_TRUE(button.font().underline());
    EXPECT_EQ(button.palette().color(QPalette::ButtonText), QColor(Qt::red));
    // The font passed in has no underline, so the function has to carry the flag over from the
    // button's old font.
    shell::setTitleFont(&button, QFont("Helvetica", 20));
    EXPECT_TRUE(button.font().underline()) << "a new font keeps the underline";
}

TEST(SegmentControlView, SegmentsTagsAndChoice)
{
    QWidget window;
    window.resize(320, 60);
    auto *segments = new SegmentControlView(&window);
    segments->setGeometry(10, 10, 300, 26);
    shelltest::showAndWait(&window);
    QList<int> chosen;
    // Set before the titles, so the list would also catch a call made while the row is being
    // built. The first segment is highlighted at that point without any report.
    segments->setSelectAction([&](int index) { chosen << index; });
    segments->setTitles({"All", "Video", "Picture"});
    const auto &made = segments->segments();
    ASSERT_EQ(made.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // The width of 300 is divided evenly among three titles, 100 each, starting at 0, 100 and
        // 200.
        EXPECT_EQ(made[size_t(i)]->geometry(), QRect(i * 100, 0, 100, 26));
        EXPECT_EQ(made[size_t(i)]->type(), i);
        EXPECT_EQ(made[size_t(i)]->tag(), 2100 + i);
        EXPECT_EQ(made[size_t(i)]->isHighlight(), i == 0);
    }
    // x = 250 inside the row falls in the third segment, which covers 200 to 299, and y = 13 is
    // half of the height of 26.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(10 + 250, 10 + 13));
    EXPECT_EQ(chosen, QList<int>{2});
    EXPECT_FALSE(made[0]->isHighlight());
    EXPECT_TRUE(made[2]->isHighlight());

    const QImage shot = shelltest::saveShot(&window, "segments");
    const QColor accent(0, 255, 166);
    EXPECT_TRUE(shelltest::near(shot.pixelColor(10 + 290, 10 + 4), accent, 6)) << "chosen segment filled";
    // Samples the top pixel row of the middle segment. The tolerance is wide because an outline
    // can blend with what lies behind it; four pixels lower the same column must no longer match.
    EXPECT_TRUE(shelltest::near(shot.pixelColor(10 + 150, 10), accent, 60)) << "others outlined";
    EXPECT_FALSE(shelltest::near(shot.pixelColor(10 + 150, 10 + 4), accent, 60)) << "and not filled";
    // The two greens differ only in red, 0 against 34, so a tolerance of 6 is tight enough to tell
    // them apart.
    EXPECT_FALSE(shelltest::near(shot.pixelColor(10 + 290, 10 + 4), QColor(34, 255, 166), 6))
        << "the segments' green is #00FFA6, not the menu's";

    segments->setTitles({"One"});
    // No events are processed after the titles change, so the three old buttons must already be
    // out of the count.
    EXPECT_EQ(shelltest::countOf<SegmentButton>(segments), 1) << "new titles replace the row";
    EXPECT_EQ(segments->segments()[0]->type(), 0);
    EXPECT_EQ(segments->segments()[0]->width(), 300);
}

TEST(ColorView, DrawsItsColourOrNothing)
{
    QWidget window;
    // A white, filled background gives the uncovered pixels a known colour for the checks below.
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qt::white);
    window.setPalette(palette);
    window.resize(100, 50);
    auto *square = new ColorView(&window);
    square->setGeometry(0, 0, 40, 40);
    square->setColor(Qt::blue);
    auto *rounded = new ColorView(&window);
    rounded->setGeometry(50, 0, 40, 40);
    rounded->setColor(Qt::blue);
    // With a radius of 10 the corner pixel (50, 0) lies outside the arc and shows the white behind
    // it, while the centre (70, 20) stays blue.
    rounded->setRadius(10);
    rounded->setTag(7);
    // Gets no colour at all, so the window's white must show through at (20, 45), inside its area.
    auto *none = new ColorView(&window);
    none->setGeometry(0, 42, 40, 8);
    shelltest::showAndWait(&window);
    const QImage shot = shelltest::saveShot(&window, "swatches");
    EXPECT_EQ(shot.pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_TRUE(shelltest::near(shot.pixelColor(50, 0), Qt::white, 8));
    EXPECT_EQ(shot.pixelColor(70, 20), QColor(Qt::blue));
    EXPECT_EQ(shot.pixelColor(20, 45), QColor(Qt::white));
    EXPECT_EQ(rounded->tag(), 7);
}

} // namespace
