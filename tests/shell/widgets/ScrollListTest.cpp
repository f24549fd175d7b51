// Wheel routing, the sideways list and its reuse, enabling nested controls,
// the panel background and the picture views.

#include "app/shell/widgets/BusySpinner.h"
#include "app/shell/widgets/DisableScrollView.h"
#include "app/shell/widgets/FillImageView.h"
#include "app/shell/widgets/HorizontalTableCell.h"
#include "app/shell/widgets/HorizontalTableView.h"
#include "app/shell/widgets/HorizontalTableViewDataSource.h"
#include "app/shell/widgets/MyScrollView.h"
#include "app/shell/widgets/PanelBGView.h"
#include "app/shell/widgets/Scroller.h"
#include "app/shell/widgets/ThumbnailImageView.h"
#include "app/shell/widgets/ViewEnabling.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/shell/widgets/WidgetTestSupport.h"

#include <QtCore/QSet>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSlider>

#include <gtest/gtest.h>

namespace {

// A tall outer area holding a sideways MyScrollView.
struct Nested {
    QScrollArea outer;
    // The outer area takes the page over in setWidget and the page owns the inner view, so these
    // raw pointers need no delete.
    QWidget *page = new QWidget;
    MyScrollView *inner = new MyScrollView(page);

    Nested()
    {
        outer.resize(300, 200);
        page->resize(280, 1000);
        inner->setGeometry(0, 100, 280, 80);
        auto *wide = new QWidget;
        wide->resize(2000, 60);
        inner->setWidget(wide);
        outer.setWidget(page);
        shelltest::showAndWait(&outer);
        // The content is 2000 wide in a view of 280, so 500 leaves room both ways and a step to
        // either side shows as a changed value.
        inner->horizontalScrollBar()->setValue(500);
    }
};

void wheel(QWidget *target, QPoint angle, QPoint pixels = {}, Qt::KeyboardModifiers modifiers = {})
{
    shelltest::wheelAt(target, QPoint(10, 10), angle, pixels, modifiers);
}

TEST(MyScrollView, WheelGoesSidewaysOrToTheViewBehind)
{
    // innerAfter is an exact position counted from the start at 500, while outerMoved only asks
    // whether the outer area left 0. An angle of 120 makes a step of 30 and a positive one lowers
    // the value: {120, 120} ends at 470 and {-120, 0} at 530. Pixel deltas are taken one to one,
    // so {120, 0} with {7, 0} ends at 493 and not at 470.
    const struct {
        const char *name;
        QPoint angle, pixels;
        Qt::KeyboardModifiers modifiers;
        int innerAfter;
        bool outerMoved;
    } rows[] = {
        {"a tie goes sideways", {120, 120}, {}, {}, 500 - 30, false},
        {"mostly vertical goes behind", {30, -120}, {}, {}, 500, true},
        {"sideways right scrolls left", {-120, 0}, {}, {}, 500 + 30, false},
        {"pixel deltas win", {120, 0}, {7, 0}, {}, 500 - 7, false},
        {"pixel tie", {}, {3, 3}, {}, 500 - 3, false},
        {"pixels mostly vertical", {30, -120}, {1, -4}, {}, 500, true},
        {"shift turns the wheel sideways", {0, -120}, {}, Qt::ShiftModifier, 500 + 30, false},
    };
    for (const auto &row : rows) {
        Nested nested;
        wheel(nested.inner->viewport(), row.angle, row.pixels, row.modifiers);
        EXPECT_EQ(nested.inner->horizontalScrollBar()->value(), row.innerAfter) << row.name;
        // The outer bar starts at 0 and can only show a move downwards, so the rows meant for it
        // use a negative vertical delta. A positive one would leave it at 0 and look like no move.
        EXPECT_EQ(nested.outer.verticalScrollBar()->value() != 0, row.outerMoved) << row.name;
    }
}

// Four sideways steps come 100 ms apart, which has to be short enough to keep one burst going. The
// end is then awaited for up to two seconds, and another 400 ms pass so that a second end would be
// noticed.
TEST(MyScrollView, LiveScrollPerEventAndOneEndAfterTheLast)
{
    Nested nested;
    auto &center = platform::NotificationCenter::defaultCenter();
    int live = 0;
    int ends = 0;
    bool objectIsView = true;
    // Only the address of this local matters: it is the key under which both observers are added
    // and, at the end, removed together.
    const int anchor = 0;
    center.addObserver(&anchor, MyScrollView::kDidLiveScroll, [&](const platform::Notification &note) {
        ++live;
        objectIsView = objectIsView && note.object.value<QObject *>() == nested.inner;
    });
    center.addObserver(&anchor, MyScrollView::kDidEndLiveScroll, [&](const platform::Notification &note) {
        ++ends;
        EXPECT_FALSE(note.object.isValid());
    });
    for (int i = 0; i < 4; ++i) {
        wheel(nested.inner->viewport(), {120, 0});
        QTest::qWait(100);
    }
    wheel(nested.inner->viewport(), {0, 120}); // vertical: not a sideways step
    EXPECT_EQ(live, 4);
    EXPECT_TRUE(objectIsView);
    EXPECT_EQ(ends, 0) << "no end while the burst goes on";
    EXPECT_TRUE(QTest::qWaitFor([&] { return ends == 1; }, 2000));
    QTest::qWait(400);
    EXPECT_EQ(ends, 1);
    // The observers capture the counters and the views by reference, so they are removed before
    // these locals go out of scope.
    center.removeObserver(&anchor);
}

TEST(DisableScrollView, HandsTheWheelToItsParent)
{
    QScrollArea outer;
    outer.resize(300, 200);
    auto *page = new QWidget;
    page->resize(280, 1000);
    auto *inner = new DisableScrollView(page);
    inner->setGeometry(0, 0, 280, 100);
    auto *tall = new QWidget;
    // The content is taller than the inner view, 800 against 100, so the inner bar has somewhere
    // to go and its staying at 0 means something.
    tall->resize(260, 800);
    inner->setWidget(tall);
    outer.setWidget(page);
    shelltest::showAndWait(&outer);
    wheel(inner->viewport(), {0, -120});
    EXPECT_EQ(inner->verticalScrollBar()->value(), 0);
    EXPECT_GT(outer.verticalScrollBar()->value(), 0);
}

// A data source steered from outside: the tests change the count, the kind and the widths between
// reloads, and read from filled which columns got data. The list asks for a view, and the kind
// returned with it decides whether a cell keeps the view it has.
class Items : public HorizontalTableViewDataSource {
public:
    int count = 0;
    QString kind = "thumb";
    QList<double> widths;
    int made = 0;
    QList<qint64> filled;
    qint64 numberOfColumnsInTableView(HorizontalTableView *) override { return count; }
    QWidget *viewWithIdentifier(QString *identifier, qint64 index, HorizontalTableView *) override
    {
        ++made;
        *identifier = kind;
        auto *label = new QLabel(QStringLiteral("item %1").arg(index));
        label->resize(40, 30 + int(index));
        return label;
    }
    void setDataWithView(QWidget *view, qint64 index, HorizontalTableView *) override
    {
        filled << index;
        // The cast holds as long as viewWithIdentifier makes nothing but QLabels, whatever the
        // kind says. The text starts with "data" where a new label starts with "item", so it tells
        // a filled view from one just made.
        static_cast<QLabel *>(view)->setText(QStringLiteral("data %1").arg(index));
    }
    double widthOfColumnAtIndex(qint64 index, HorizontalTableView *) override
    {
        // Columns past the end of the list are 50 wide, so a test names only the widths it cares
        // about.
        return index < widths.size() ? widths[index] : 50;
    }
};

TEST(HorizontalTableView, ItemsRunSidewaysAndCellsKeepViewsOfTheirKind)
{
    HorizontalTableView list;
    list.resize(120, 60);
    shelltest::showAndWait(&list);
    EXPECT_TRUE(list.allCells().empty()) << "no data source, no items";

    Items items;
    items.count = 10;
    // Laid out from the left, these widths put item 0 at 0, items 1 and 2 with no width at 50,
    // item 3 at 50, item 4 at 100 and item 5 at 150. The list is 120 wide, so item 4 shows 20 of
    // its 50, item 5 nothing, and the visible cells are 0, 3 and 4.
    items.widths = {50, -5, std::nan(""), 50};
    list.setDataSource(&items);
    const auto cells = list.allCells();
    ASSERT_EQ(cells.size(), 10u);
    EXPECT_EQ(cells[0]->geometry(), QRect(0, 0, 50, cells[0]->height()));
    EXPECT_EQ(cells[1]->width(), 0) << "a negative width counts 0";
    EXPECT_EQ(cells[2]->width(), 0) << "so does NaN";
    EXPECT_EQ(cells[3]->x(), 50);
    const auto visible = list.visibleCells();
    ASSERT_EQ(visible.size(), 3u);
    EXPECT_EQ(visible[0], cells[0]);
    EXPECT_EQ(visible[1], cells[3]);
    EXPECT_EQ(visible[2], cells[4]);
    shelltest::saveShot(&list, "horizontal-list");

    QWidget *kept = cells[5]->view();
    items.filled.clear();
    list.reloadData();
    EXPECT_EQ(list.allCells()[5], cells[5]) << "cells are reused";
    EXPECT_EQ(cells[5]->view(), kept) << "a view of the same kind is kept";
    EXPECT_EQ(kept->height(), 35) << "and takes the new view's frame";
    EXPECT_EQ(static_cast<QLabel *>(kept)->text(), "data 5");
    EXPECT_EQ(items.filled.size(), 10);

    items.kind = "other";
    list.reloadData();
    EXPECT_NE(cells[5]->view(), kept) << "another kind replaces the view";

    items.count = 2;
    list.reloadData();
    EXPECT_EQ(list.allCells().size(), 2u);
}

TEST(HorizontalTableView, ScrollingCanBeSwitchedOff)
{
    HorizontalTableView list;
    list.resize(120, 60);
    Items items;
    items.count = 10;
    list.setDataSource(&items);
    shelltest::showAndWait(&list);
    list.setScrollEnable(false);
    // A negative sideways delta moves towards the end of the list, the only way open from 0. The
    // same event is sent again after switching on, which shows that the earlier 0 was due to the
    // switch.
    wheel(list.scrollView()->viewport(), {-120, 0});
    EXPECT_EQ(list.scrollView()->horizontalScrollBar()->value(), 0);
    list.setScrollEnable(true);
    wheel(list.scrollView()->viewport(), {-120, 0});
    EXPECT_GT(list.scrollView()->horizontalScrollBar()->value(), 0);
}

TEST(ViewEnabling, ReachesNestedControlsAndLeavesContainersEnabled)
{
    QWidget panel;
    auto *box = new QGroupBox("box", &panel);
    auto *inner = new QWidget(box);
    auto *button = new QPushButton("b", inner);
    auto *field = new QLineEdit(box);
    auto *slider = new QSlider(&panel);
    auto *label = new QLabel("l", &panel);
    shell::disableSubViews(&panel);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(field->isEnabled());
    EXPECT_FALSE(slider->isEnabled());
    // A disabled QWidget disables its children with it, so the containers are checked too: only
    // while box and inner are enabled does a disabled button prove that it was reached itself.
    EXPECT_TRUE(box->isEnabled());
    EXPECT_TRUE(inner->isEnabled());
    EXPECT_TRUE(label->isEnabled());
    EXPECT_TRUE(panel.isEnabled());
    shell::enableSubViews(&panel);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(field->isEnabled());
    EXPECT_TRUE(slider->isEnabled());
}

TEST(PanelBGView, TitleLineAndDarkContent)
{
    PanelBGView panel;
    panel.resize(200, 150);
    panel.setTitle("Looks");
    shelltest::showAndWait(&panel);
    EXPECT_EQ(panel.title(), "Looks");
    EXPECT_EQ(panel.contentView()->geometry(), panel.rect());
    panel.resize(220, 160);
    EXPECT_EQ(panel.contentView()->geometry(), panel.rect());
    const QImage shot = shelltest::saveShot(&panel, "panel");
    EXPECT_EQ(shot.pixelColor(100, 100), QColor(0x1F, 0x1F, 0x1F));
    EXPECT_EQ(shot.pixelColor(100, PanelBGView::kTitleHeight), QColor(Qt::lightGray));
}

class CountingFillImageView : public FillImageView {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        ++paints;
        FillImageView::paintEvent(event);
    }
};

TEST(FillImageView, FillsItsBoundsAlsoOnPartialRepaints)
{
    QImage halves(2, 1, QImage::Format_ARGB32);
    halves.setPixelColor(0, 0, Qt::red);
    halves.setPixelColor(1, 0, Qt::blue);
    CountingFillImageView view;
    view.resize(100, 50);
    view.setImage(halves);
    shelltest::showAndWait(&view);
    QImage target(100, 50, QImage::Format_ARGB32);
    target.fill(Qt::white);
    // Only the top left 20 by 20 is repainted, but the picture has to be scaled to the full 100 by
    // 50. Then x = 15 lies in the red half, which ends at 50. Scaled to the repainted part alone,
    // the halves would meet at 10 and x = 15 would be blue.
    view.render(&target, QPoint(), QRegion(0, 0, 20, 20));
    EXPECT_EQ(target.pixelColor(15, 10), QColor(Qt::red)) << "the left half of the picture";
    EXPECT_EQ(target.pixelColor(30, 10), QColor(Qt::white)) << "outside the repainted part";
    const QImage whole = shelltest::saveShot(&view, "fill-image");
    EXPECT_EQ(whole.pixelColor(80, 40), QColor(Qt::blue));

    // Paints still queued from showing are run first, so that they do not add to the count taken
    // next.
    QApplication::processEvents();
    const int before = view.paints;
    view.setImage(halves);
    QApplication::processEvents();
    EXPECT_EQ(view.paints, before) << "the same picture does not repaint";
    QImage other = halves;
    other.setPixelColor(0, 0, Qt::green);
    view.setImage(other);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.paints > before; }, 1000));
}

TEST(ThumbnailImageView, SpinsUntilAPictureArrives)
{
    ThumbnailImageView thumb;
    thumb.resize(80, 45);
    EXPECT_DOUBLE_EQ(thumb.location(), -1);
    EXPECT_TRUE(thumb.indicator()->isAnimating());
    thumb.setImage(QImage());
    EXPECT_TRUE(thumb.indicator()->isAnimating()) << "a null picture keeps it turning";
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::darkCyan);
    thumb.setImage(picture);
    EXPECT_FALSE(thumb.indicator()->isAnimating());
    EXPECT_TRUE(thumb.indicator()->isHidden());
    ThumbnailImageView stopped;
    stopped.stopLoading();
    EXPECT_FALSE(stopped.indicator()->isAnimating());
}

TEST(BusySpinner, ProgressColourTintsEverySpokeKeepingItsOpacity)
{
    BusySpinner spinner;
    spinner.setProgressColor(QColor(255, 255, 255, 40));
    spinner.setProgressColor(QColor());
    EXPECT_EQ(spinner.progressColor(), QColor(255, 255, 255)) << "the colour's own alpha is not used; invalid is ignored";

    QImage picture(spinner.size(), QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    // A spinner without a parent is a window, and a window's render fills
    // the style's window colour first: take the spokes alone.
    spinner.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    int painted = 0;
    QSet<int> opacities;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            if (pixel.alpha() == 0) continue;
            ++painted;
            // Dividing by 32 puts near alphas together, 130 and 150 both give 4, so three entries
            // mean clearly different opacities and not rounding.
            opacities.insert(pixel.alpha() / 32);
            EXPECT_GE(pixel.red(), 250);
            EXPECT_GE(pixel.green(), 250);
            EXPECT_GE(pixel.blue(), 250);
        }
    }
    EXPECT_GT(painted, 50);
    EXPECT_GE(opacities.size(), 3) << "the spokes keep their fading opacities";
}

TEST(Scroller, FlatBackgroundWithOnlyTheKnob)
{
    Scroller bar(Qt::Horizontal);
    bar.resize(200, 14);
    bar.setRange(0, 100);
    bar.setPageStep(50);
    bar.setBgColor(QColor(40, 40, 40));
    shelltest::showAndWait(&bar);
    const QImage shot = shelltest::saveShot(&bar, "scroller");
    // The value is still 0, which keeps the knob at the left, so the far corner shows the
    // background alone.
    EXPECT_EQ(shot.pixelColor(199, 0), QColor(40, 40, 40));
}

} // namespace
