/*
 * Drives the animated style cells by hand: a test puts a record map into an AnimatedTextItem and
 * calls timerAction itself, so one call is one frame and no real time has to pass. The frame rate
 * is set on the fixture's project, which is the open project of the shared GeneralModel while a
 * test runs. Clicks come back through a recording delegate that travels inside the record. The
 * last test lays out nine cells and saves their picture.
 */
#include "app/annotations/textitem/AnimatedTextItem.h"
#include "app/annotations/textitem/AnimatedTextItemDelegate.h"
#include "app/model/document/DocumentProjectContext.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "tests/annotations-textitem/TextSourceFixture.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QEnterEvent>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

using annotations::AnimatedTextItem;
using annotations::AnimatedTextItemDelegate;

namespace {

// Keeps the picked styles in click order with repeats, so a test can check how often a style was
// reported as well as which one.
struct Picks : AnimatedTextItemDelegate {
    void animatedTextItem(AnimatedTextItem *, int32_t style) override { styles.push_back(style); }
    std::vector<int> styles;
};

class StylePicker : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_project = std::make_shared<VideoDataManager>(m_folder.path());
        GeneralModel::shared().setOpenProject(m_project->projectContext());
    }
    // The shared model outlives the fixture. TearDown runs before the members are destroyed, so
    // the project is taken out while it still exists.
    void TearDown() override { GeneralModel::shared().setOpenProject(nullptr); }

    QVariantMap cell(int style, bool selected)
    {
        // The pointer is cast to the base type first because a QVariant is read back by its exact
        // type: one holding a Picks pointer would not yield an AnimatedTextItemDelegate pointer.
        return {{QStringLiteral("delegate"), QVariant::fromValue(static_cast<AnimatedTextItemDelegate *>(&m_picks))},
                {QStringLiteral("textType"), style},
                {QStringLiteral("name"), QStringLiteral("Style %1").arg(style)},
                {QStringLiteral("isSeleted"), selected}};
    }

    QTemporaryDir m_folder;
    std::shared_ptr<VideoDataManager> m_project;
    Picks m_picks;
};

TEST_F(StylePicker, TheLoopCountsWholeFramesAndRestartsPastThreeSeconds)
{
    struct Row {
        qint64 fps;
        int lastTickBefore; // the last tick still in the loop
        double shownThere;
    };
    // 25 fps: tick 75 shows 3.0 exactly; 30 fps: tick 90; no rate: 30.
    for (const Row &row : {Row{25, 75, 3.0}, Row{30, 90, 3.0}, Row{0, 90, 3.0}, Row{24, 72, 3.0}}) {
        // A failed check names the frame rate of its row, since the rows share the same lines.
        SCOPED_TRACE(row.fps);
        m_project->setFrameRate(row.fps);
        AnimatedTextItem item;
        item.setRepresentedObject(cell(1, false));
        item.startTimer();
        for (int tick = 1; tick <= row.lastTickBefore; ++tick)
            item.timerAction();
        // Compared exactly: 75 frames at 25 fps are 75 / 25 = 3.0, while adding 0.04 seventy-five
        // times could drift and restart a tick early or late.
        EXPECT_EQ(item.currentTime(), row.shownThere);
        // One tick further is past the end, 76 / 25 = 3.04, and the loop goes back to 0 itself,
        // not to the 0.04 left over.
        item.timerAction();
        EXPECT_EQ(item.currentTime(), 0);
        // Fly in from the left at 0: just off the preview's left edge.
        EXPECT_NEAR(item.preview().lastStep().box.right(), 0, 1e-9);
        // The restart also resets the frame count, so the next tick is frame 1 again: 0.04 at 25
        // fps.
        item.timerAction();
        const double fps = row.fps > 0 ? double(row.fps) : 30;
        EXPECT_DOUBLE_EQ(item.currentTime(), 1 / fps);
        item.stopTimer();
    }
}

TEST_F(StylePicker, EnteringRestartsTheLoopAndLeavingRestsTheSample)
{
    m_project->setFrameRate(25);
    AnimatedTextItem item;
    item.setRepresentedObject(cell(5, false));
    item.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&item));
    // The event is sent straight to the item, so the place of the real pointer does not matter.
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QCoreApplication::sendEvent(&item, &enter);
    EXPECT_TRUE(item.isPlaying());
    EXPECT_TRUE(item.isHighlight());
    EXPECT_EQ(item.borderColor(), QColor(0x00, 0xFF, 0xB4));
    EXPECT_TRUE(item.nameLabel()->styleSheet().contains(QStringLiteral("#00ffb4")));
    for (int tick = 0; tick < 10; ++tick)
        item.timerAction();
    // Ten frames at 25 fps: 10 / 25 = 0.4.
    EXPECT_DOUBLE_EQ(item.currentTime(), 0.4);
    // A second enter with no leave in between still starts over from 0.
    QCoreApplication::sendEvent(&item, &enter);
    EXPECT_EQ(item.currentTime(), 0);

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&item, &leave);
    EXPECT_FALSE(item.isPlaying());
    EXPECT_FALSE(item.isHighlight());
    EXPECT_EQ(item.borderColor(), QColor(179, 179, 179));
    // At rest the spin shows no turn.
    EXPECT_TRUE(item.preview().lastStep().matrix.isIdentity());
    EXPECT_TRUE(item.preview().lastStep().visible);
}

TEST_F(StylePicker, OnlyTheCurrentStyleShowsItsSampleInAmber)
{
    AnimatedTextItem current;
    current.setRepresentedObject(cell(3, true));
    AnimatedTextItem other;
    other.setRepresentedObject(cell(4, false));
    // The colour follows the record's selected flag alone here; neither cell has been entered or
    // started.
    EXPECT_EQ(current.sampleColor(), QColor(0xFF, 0xBA, 0x01));
    EXPECT_EQ(other.sampleColor(), QColor(179, 179, 179));
    EXPECT_EQ(current.nameLabel()->text(), QStringLiteral("Style 3"));
}

TEST_F(StylePicker, AClickOnThePreviewOrTheLabelPicksTheSameStyle)
{
    AnimatedTextItem item;
    item.setRepresentedObject(cell(7, false));
    item.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&item));
    QTest::mouseClick(&item, Qt::LeftButton, {}, QPoint(item.width() / 2, 20));
    // geometry() is in the coordinates of the label's parent, and the click goes to the item, not
    // to the label.
    QTest::mouseClick(&item, Qt::LeftButton, {}, item.nameLabel()->geometry().center());
    EXPECT_EQ(m_picks.styles, (std::vector<int>{7, 7}));

    // Without a record the cell still builds its preview and reports nothing.
    AnimatedTextItem bare;
    // An empty record has no delegate and no style, so a click has nobody to tell and the style
    // reads as 0.
    bare.setRepresentedObject({});
    bare.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bare));
    QTest::mouseClick(&bare, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(m_picks.styles.size(), 2u);
    EXPECT_EQ(bare.animationType(), 0);
}

TEST_F(StylePicker, AScreenshotOfTheNineCellsAtAThirdOfASecond)
{
    m_project->setFrameRate(25);
    QWidget sheet;
    sheet.setStyleSheet(QStringLiteral("background: #202020"));
    std::vector<AnimatedTextItem *> items;
    for (int style = 0; style < 9; ++style) {
        // The sheet owns its cells and deletes them when it goes out of scope.
        auto *item = new AnimatedTextItem(&sheet);
        // Three to a row, 132 apart across and 76 down: style 5 is column 2, row 1, at (268, 80).
        item->move(4 + 132 * (style % 3), 4 + 76 * (style / 3));
        item->setRepresentedObject(cell(style, style == 4));
        item->startTimer();
        // Eight frames at 25 fps stop each cell at 0.32 s.
        for (int tick = 0; tick < 8; ++tick)
            item->timerAction();
        items.push_back(item);
    }
    sheet.resize(4 + 132 * 3, 4 + 76 * 3);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    const QImage shot = sheet.grab().toImage();
    ASSERT_TRUE(shot.save(screenshotFolder() + QStringLiteral("/style-picker.png")));
    // The image is measured in device pixels, so the two sizes agree at a device pixel ratio of 1.
    EXPECT_EQ(shot.size(), sheet.size());
}

} // namespace
