// The popup menu: heights, row order, placement, the click sequences and
// the backdrop, with clicks sent to the window and hit-tested there.

#include "app/shell/widgets/CustomButton.h"
#include "app/shell/widgets/InterfaceImage.h"
#include "app/shell/widgets/ToolMenuCell.h"
#include "app/shell/widgets/ToolMenuView.h"
#include "app/shell/widgets/ToolMenuViewDataSource.h"
#include "app/shell/widgets/ToolMenuViewDelegate.h"
#include "tests/shell/widgets/WidgetTestSupport.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

#include <memory>

namespace {

// These tests feed a popup menu with rows, click it through its window and check its geometry, its
// selection and what it reports. Rows supplies the configs, which the menu turns into cells when
// setDatasource is called, so the configs must be filled before that call. Recorder logs what the
// menu tells its delegate, and Shown ties both to a menu, a window and an anchor. The menu joins
// the window only with showFromPoint, which has to come before any click on a row.
class Rows : public ToolMenuViewDataSource {
public:
    // The position in this vector is the row's index in the menu. The lookup has no bounds check,
    // so the menu must ask only for indexes from 0 to the size less one.
    std::vector<MenuCellConfig> configs;
    qint64 numberOfLinesInMenuView(ToolMenuView *) override { return qint64(configs.size()); }
    MenuCellConfig configureOfCellIndex(qint64 index, ToolMenuView *) override { return configs[size_t(index)]; }
};

// Writes the three kinds of callback into one list, so a test can compare their order as well as
// their content. The flag is written as 1 or 0: "index 2 1" says that row 2 became selected.
class Recorder : public ToolMenuViewDelegate {
public:
    QStringList calls;
    void selectIndex(qint64 index, bool isSelected, ToolMenuView *) override
    {
        calls << QStringLiteral("index %1 %2").arg(index).arg(isSelected);
    }
    void selectTitle(const QString &title, bool isSelected, ToolMenuView *) override
    {
        calls << QStringLiteral("title %1 %2").arg(title).arg(isSelected);
    }
    void menuViewWillRemove(ToolMenuView *) override { calls << QStringLiteral("remove"); }
};

// Fields not named here keep the defaults of MenuCellConfig; a test that needs more changes the
// returned copy.
MenuCellConfig row(const QString &title, bool underline = false, bool multiple = false)
{
    MenuCellConfig config;
    config.title = title;
    config.isShowUnderline = underline;
    config.isSupportMultiple = multiple;
    return config;
}

// The default of -1 matches no row index, so no row gets an underline.
Rows rowsOf(int count, int underlined = -1)
{
    Rows rows;
    for (int i = 0; i < count; ++i) rows.configs.push_back(row(QStringLiteral("Row %1").arg(i), i == underlined));
    return rows;
}

// A row is 23 high, 28 with its underline, and the margins add 10. Five rows with one underlined
// give 4 * 23 + 28 + 10 = 130. Twenty-two rows give 516: the content keeps that height while the
// menu stops at 500 and scrolls.
TEST(ToolMenuView, HeightsAndRowOrder)
{
    const struct {
        const char *name;
        int count;
        int underlined;
        int content;
        int height;
    } cases[] = {
        {"five rows, the third underlined", 5, 2, 130, 130},
        {"thirty rows scroll", 30, -1, 700, 500},
        {"no rows", 0, -1, 10, 10},
        {"just over the cap", 22, -1, 516, 500},
    };
    for (const auto &c : cases) {
        Rows rows = rowsOf(c.count, c.underlined);
        // A menu made this way has no parent, so the test must delete it. Rows is declared before
        // it and so outlives it.
        std::unique_ptr<ToolMenuView> menu(ToolMenuView::createMenuWithWidth(180, "m"));
        EXPECT_EQ(menu->height(), 200) << c.name;
        menu->setDatasource(&rows);
        EXPECT_EQ(menu->contentHeight(), c.content) << c.name;
        EXPECT_EQ(menu->height(), c.height) << c.name;
        EXPECT_EQ(menu->width(), 180) << c.name;
        // The expected top of a row is the sum of the heights above it, which leaves no room for a
        // gap or an overlap. An underlined row pushes those after it down by 5.
        int y = ToolMenuView::kMargin;
        for (int i = 0; i < c.count; ++i) {
            const ToolMenuCell *cell = menu->cells()[size_t(i)];
            EXPECT_EQ(cell->index(), i) << c.name;
            EXPECT_EQ(cell->geometry(), QRect(0, y, 180, i == c.underlined ? 28 : 23)) << c.name << " row " << i;
            y += cell->height();
        }
        EXPECT_EQ(menu->scrollView()->verticalScrollBar()->value(), 0) << c.name;
    }
}

// The first row has an image, a right text and both selection flags; the second has only an
// underline. The image moves the title 10 pixels to the right, and the flags colour the row
// without a click.
TEST(ToolMenuView, RowLookFollowsItsConfig)
{
    Rows rows;
    MenuCellConfig checked = row("Checked");
    checked.leftImage = shell::InterfaceImage::named("ic_check_white");
    checked.rightText = "⌃S";
    checked.isSelected = true;
    checked.isHighlight = true;
    rows.configs = {checked, row("Plain", true)};
    std::unique_ptr<ToolMenuView> menu(ToolMenuView::createMenuWithWidth(160, "look"));
    menu->setDatasource(&rows);
    ToolMenuCell *first = menu->cells()[0];
    ToolMenuCell *second = menu->cells()[1];
    // With a null image the offset of 10 below would not be about the image at all, so the test
    // stops here.
    ASSERT_FALSE(checked.leftImage.isNull());
    EXPECT_EQ(first->titleLabel()->x() - second->titleLabel()->x(), 10);
    EXPECT_EQ(first->backgroundColor(), QColor(34, 255, 166));
    EXPECT_EQ(first->titleLabel()->text(), "Checked");
    EXPECT_GE(first->titleLabel()->width(), first->titleLabel()->sizeHint().width()) << "the whole title fits";
    // The menu is not on screen in this test, so isVisible would be false for every label.
    // isHidden tells whether the label itself was hidden.
    EXPECT_FALSE(first->rightLabel()->isHidden());
    EXPECT_EQ(first->rightLabel()->text(), "⌃S");
    EXPECT_TRUE(second->rightLabel()->isHidden());
    EXPECT_FALSE(second->lineView()->isHidden());
    EXPECT_TRUE(first->lineView()->isHidden());
}

// Member order matters, as members die in reverse. The menu goes first, while the rows and the
// recorder it points to still exist. It also goes before the window, which would otherwise delete
// it as a child while the unique_ptr still owned it. The anchor is a plain pointer because the
// window deletes it.
struct Shown {
    QWidget window;
    QWidget *anchor = new QWidget(&window);
    Rows rows;
    Recorder recorder;
    std::unique_ptr<ToolMenuView> menu;

    // Leaves the window on screen, which gives clickWindow a window handle, but the menu not yet
    // shown. A test can still change the rows, the anchor or the menu's position before it calls
    // showFromPoint.
    Shown(int count, bool once, int width = 120)
    {
        window.resize(600, 500);
        anchor->setGeometry(200, 300, 80, 30);
        rows = rowsOf(count);
        menu.reset(ToolMenuView::createMenuWithWidth(width, "shown"));
        menu->setDatasource(&rows);
        menu->setDelegate(&recorder);
        menu->setIsOnlyATime(once);
        shelltest::showAndWait(&window);
    }
    // A click at a point of the window, hit-tested by Qt from the QWindow.
    void clickWindow(QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(window.windowHandle(), button, {}, at);
        // Lets events posted by the click be handled before the test looks at the result.
        QApplication::processEvents();
    }
    // Works only after showFromPoint, because mapTo needs the window to be an ancestor of the
    // cell.
    QPoint centreOfRow(int index) const
    {
        ToolMenuCell *cell = menu->cells()[size_t(index)];
        return cell->mapTo(&window, cell->rect().center());
    }
};

// Direction 0 puts the menu 8 above the point, 1 puts it 5 below the anchor's bottom, 2 sets its
// left edge at the point and centres it vertically, and 3 hangs it from the point. All but 2
// centre it horizontally, hence 210 - 60. Direction 7 has no placement of its own and leaves the
// menu where it was.
TEST(ToolMenuView, PlacementByDirection)
{
    // Point (10, 20) in the anchor = (210, 320) in the window; the menu of
    // three rows is 120 x 79; the anchor's bottom is at 330.
    const struct {
        int direction;
        QPoint origin;
    } cases[] = {
        {0, {210 - 60, 320 - 79 - 8}}, {1, {210 - 60, 330 + 5}}, {2, {210, 320 - 39}},
        {3, {210 - 60, 320}},          {7, {33, 44}},
    };
    for (const auto &c : cases) {
        Shown shown(3, false);
        // Gives direction 7 a known position to keep; the other directions overwrite it.
        shown.menu->move(33, 44);
        shown.menu->showFromPoint({10, 20}, c.direction, shown.anchor);
        EXPECT_EQ(shown.menu->height(), 79);
        EXPECT_EQ(shown.menu->mapTo(&shown.window, QPoint(0, 0)), c.origin) << "direction " << c.direction;
        // The backdrop has to cover the whole window, or a click beside the menu could miss it.
        EXPECT_EQ(shown.menu->button()->geometry(), shown.window.rect());
        if (c.direction == 1) shelltest::saveShot(&shown.window, "menu-below-anchor");
    }
}

// A menu that does not fit vertically flips to the other side and keeps its distance. Under the
// anchor it would end at 470 + 5 + 79 = 554, past 500, so it moves up to 440 - 79 - 5 = 356.
// Sideways it is only pushed in: centred on x 580 it would reach 640, so its left edge becomes
// 480.
TEST(ToolMenuView, StaysInsideItsWindowFlippingWhereThereIsNoRoom)
{
    // The 600 x 500 window; the menu of three rows is 120 x 79.
    const struct {
        const char *name;
        QRect anchor;
        QPoint point;
        int direction;
        QPoint origin;
    } cases[] = {
        {"under an anchor near the bottom: above it", {200, 440, 80, 30}, {10, 20}, 1, {210 - 60, 440 - 79 - 5}},
        {"under a point near the bottom: above it", {200, 440, 80, 30}, {10, 20}, 3, {210 - 60, 460 - 79}},
        {"above a point near the top: below it", {200, 10, 80, 30}, {10, 20}, 0, {210 - 60, 30 + 8}},
        {"near the right edge: inside", {560, 100, 30, 30}, {20, 0}, 1, {600 - 120, 130 + 5}},
        {"near the left edge: inside", {0, 100, 30, 30}, {5, 0}, 3, {0, 100}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Shown shown(3, false);
        shown.anchor->setGeometry(c.anchor);
        shown.menu->showFromPoint(c.point, c.direction, shown.anchor);
        EXPECT_EQ(shown.menu->mapTo(&shown.window, QPoint(0, 0)), c.origin);
        EXPECT_TRUE(shown.window.rect().contains(QRect(shown.menu->mapTo(&shown.window, QPoint(0, 0)), shown.menu->size())));
    }
}

// The delegate hears of the choice before the removal, so it can still treat the menu as open when
// it handles the selection.
TEST(ToolMenuView, OneShotReportsThenRemoves)
{
    Shown shown(4, true);
    shown.menu->showFromPoint({40, 0}, 1, shown.anchor);
    shown.clickWindow(shown.centreOfRow(2));
    EXPECT_EQ(shown.recorder.calls, (QStringList{"index 2 1", "title Row 2 1", "remove"}));
    EXPECT_FALSE(shown.menu->isShowing());
    EXPECT_FALSE(shown.menu->isVisible());
}

// A second click on a selected row does not switch it off but reports it as selected again.
// Choosing another row clears the first, its highlight included.
TEST(ToolMenuView, SingleChoiceRowsSelectAlone)
{
    Shown shown(3, false);
    shown.menu->showFromPoint({40, 0}, 1, shown.anchor);
    shown.clickWindow(shown.centreOfRow(1));
    shown.clickWindow(shown.centreOfRow(1));
    EXPECT_EQ(shown.recorder.calls, (QStringList{"index 1 1", "title Row 1 1", "index 1 1", "title Row 1 1"}));
    EXPECT_TRUE(shown.menu->isShowing());
    shown.clickWindow(shown.centreOfRow(0));
    const auto &cells = shown.menu->cells();
    EXPECT_TRUE(cells[0]->isSelected());
    EXPECT_FALSE(cells[1]->isSelected());
    EXPECT_FALSE(cells[1]->config().isHighlight);
}

// The first click selects All, a single-choice row. Video then clears it, Audio joins Video, and a
// second click on Video switches off Video alone.
TEST(ToolMenuView, MultipleChoiceRowsToggleAndClearSingleRows)
{
    Shown shown(0, false);
    shown.rows.configs = {row("All"), row("Video", false, true), row("Audio", false, true)};
    // The menu was built with no rows, so it has to read the source again to get the three new
    // ones.
    shown.menu->setDatasource(&shown.rows);
    shown.menu->showFromPoint({40, 0}, 1, shown.anchor);
    shown.clickWindow(shown.centreOfRow(0));
    shown.clickWindow(shown.centreOfRow(1));
    const auto &cells = shown.menu->cells();
    EXPECT_FALSE(cells[0]->isSelected());
    EXPECT_TRUE(cells[1]->isSelected());
    shown.clickWindow(shown.centreOfRow(2));
    EXPECT_TRUE(cells[1]->isSelected());
    EXPECT_TRUE(cells[2]->isSelected());
    shown.clickWindow(shown.centreOfRow(1));
    EXPECT_FALSE(cells[1]->isSelected());
    EXPECT_TRUE(cells[2]->isSelected());
    // The filter keeps entries that contain this text, which here are the two clicks on Video: on,
    // then off.
    EXPECT_EQ(shown.recorder.calls.filter("index 1"), (QStringList{"index 1 1", "index 1 0"}));
}

// The point (20, 20) is far from the menu, which starts at (180, 335), so the click lands on the
// backdrop. Closing this way reports the removal but no row.
TEST(ToolMenuView, BackdropLeftClickClosesUnreportedRightClickDoesNothing)
{
    Shown shown(3, false);
    QPointer<QWidget> clicked;
    shown.menu->showFromPoint({40, 0}, 1, shown.anchor);
    shown.clickWindow({20, 20}, Qt::RightButton);
    EXPECT_TRUE(shown.menu->isShowing());
    EXPECT_TRUE(shown.recorder.calls.isEmpty());
    shown.clickWindow({20, 20});
    EXPECT_EQ(shown.recorder.calls, QStringList{"remove"});
    EXPECT_FALSE(shown.menu->isShowing());
}

// A close from code tells the delegate just as a click on the backdrop does.
TEST(ToolMenuView, CloseReportsRemoval)
{
    Shown shown(2, false);
    shown.menu->showFromPoint({0, 0}, 3, shown.anchor);
    shown.menu->close();
    EXPECT_EQ(shown.recorder.calls, QStringList{"remove"});
    EXPECT_FALSE(shown.menu->isShowing());
}

// A button under the backdrop counts its clicks.
TEST(ToolMenuView, ShownAgainLeavesNoBackdropBehind)
{
    Shown shown(2, false);
    auto *under = new QPushButton("under", &shown.window);
    under->setGeometry(10, 10, 80, 30);
    // A child added to a window already on screen stays hidden until it is shown, and a hidden
    // button would get no click.
    under->show();
    int clicks = 0;
    QObject::connect(under, &QPushButton::clicked, [&] { ++clicks; });
    shown.menu->showFromPoint({40, 0}, 1, shown.anchor);
    shown.clickWindow(shown.centreOfRow(0));
    // The menu is still open here, since it is not one-shot. Showing it again must not stack a
    // second backdrop, which would take the last click of this test.
    shown.menu->showFromPoint({40, 0}, 1, shown.anchor);
    EXPECT_TRUE(shown.menu->cells()[0]->isSelected()) << "the rows keep their selection";
    shown.clickWindow({30, 20});
    EXPECT_FALSE(shown.menu->isShowing());
    // The click that closes the menu is used up by the backdrop and does not reach the button
    // below it.
    EXPECT_EQ(clicks, 0);
    shown.clickWindow({30, 20});
    EXPECT_EQ(clicks, 1) << "no backdrop left over to swallow the click";
    EXPECT_EQ(shelltest::countOf<CustomButton>(&shown.window), 0);
}

// Qt deletes children with their parent, so the menu has to leave a dying window, or the
// unique_ptr would delete it a second time. The second window is declared after the menu and dies
// before it, so the same holds again at the end of the test.
TEST(ToolMenuView, AWindowClosedUnderTheMenuLeavesItToItsOwner)
{
    Rows rows = rowsOf(2);
    // Parentless: its creator owns it and may show it again elsewhere.
    std::unique_ptr<ToolMenuView> owned(ToolMenuView::createMenuWithWidth(100, "owned"));
    owned->setDatasource(&rows);
    auto window = std::make_unique<QWidget>();
    window->resize(300, 200);
    owned->showFromPoint({50, 50}, 3, window.get());
    window.reset();
    EXPECT_FALSE(owned->isShowing());
    EXPECT_EQ(owned->parentWidget(), nullptr);
    EXPECT_FALSE(owned->isVisible());
    QWidget other;
    other.resize(300, 200);
    owned->showFromPoint({50, 50}, 3, &other);
    EXPECT_TRUE(owned->isShowing());

    // Made with the window as parent: it goes with the window.
    auto host = std::make_unique<QWidget>();
    host->resize(300, 200);
    // A QPointer turns null when its object is deleted, which lets the test see that the window
    // took the menu with it.
    QPointer<ToolMenuView> child = new ToolMenuView(QRect(0, 0, 100, 200), host.get());
    child->setDatasource(&rows);
    child->showFromPoint({50, 50}, 3, host.get());
    host.reset();
    EXPECT_TRUE(child.isNull());
}

// Only the row under the pointer is coloured; another row's background stays fully transparent.
// The test polls for the colour, because the move passes through the event loop.
TEST(ToolMenuView, HoverHighlightsTheRowUnderThePointer)
{
    Shown shown(3, false);
    shown.menu->showFromPoint({40, 0}, 1, shown.anchor);
    QTest::mouseMove(shown.window.windowHandle(), shown.centreOfRow(1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.menu->cells()[1]->backgroundColor() == QColor(34, 255, 166); }, 1000));
    EXPECT_EQ(shown.menu->cells()[1]->backgroundColor(), QColor(34, 255, 166));
    EXPECT_EQ(shown.menu->cells()[0]->backgroundColor().alpha(), 0);
    shelltest::saveShot(&shown.window, "menu-hover");
}

// Pixels of `ink` inside a row's title, on the menu's picture.
int inkInTitle(const QImage &shot, ToolMenuView *menu, int row, const QColor &ink)
{
    // The picture shows the menu alone, so the title's position is mapped to the menu and not to
    // the window.
    const QLabel *title = menu->cells()[size_t(row)]->titleLabel();
    const QRect area(title->mapTo(menu, QPoint(0, 0)), title->size());
    int count = 0;
    // QRect counts bottom and right as part of the area, hence the <= in both loops. The wide
    // tolerance of 40 also counts pixels at the letters' soft edges.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) count += shelltest::near(shot.pixelColor(x, y), ink, 40);
    }
    return count;
}

TEST(ToolMenuView, MenuPaintsDarkWithWhiteTitlesAndABlackChosenTitle)
{
    Shown shown(3, false);
    shown.menu->showFromPoint({40, 0}, 1, shown.anchor);
    shown.clickWindow(shown.centreOfRow(1));
    // Takes the pointer off the menu, so the green of row 1 comes from its selection and not from
    // hovering.
    QTest::mouseMove(shown.window.windowHandle(), QPoint(5, 5));
    const QImage shot = shelltest::saveShot(shown.menu.get(), "menu");
    // Two pixels down is still above the first row, so this reads the menu's own background.
    EXPECT_TRUE(shelltest::near(shot.pixelColor(shot.width() / 2, 2), QColor(57, 57, 57), 2)) << "the top margin";
    EXPECT_GT(inkInTitle(shot, shown.menu.get(), 0, Qt::white), 10);
    EXPECT_GT(inkInTitle(shot, shown.menu.get(), 1, Qt::black), 10);
    // A point near the cell's corner, away from the title, so that no letter covers the row's
    // colour.
    const QColor chosen = shot.pixelColor(shown.menu->cells()[1]->mapTo(shown.menu.get(), QPoint(3, 3)));
    EXPECT_TRUE(shelltest::near(chosen, QColor(34, 255, 166), 2)) << chosen.name().toStdString();
}

} // namespace
