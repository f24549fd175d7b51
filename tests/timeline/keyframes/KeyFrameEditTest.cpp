// Editing keys in the panel: selection, moves, box selection, the
// clipboard and Delete, each edit one undo group whose undo puts the list
// back and refreshes the row; the saved parameter file as Python reads it.

#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/undo/OVUndoManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UndoManager.h"
#include "tests/model/ProjectBuilder.h"
#include "tests/model/UndoExpectations.h"
#include "tests/support/ExternalTool.h"
#include "tests/timeline/keyframes/KeyFramesFixture.h"

#include <QtTest/QTest>

using quiblet::test::madeOneUndoGroup;
using quiblet::test::UndoNoticeLog;
using quiblet::test::undoPostsExactly;

namespace {

// Counts the posts of a notification while it lives.
class PostCount {
public:
    explicit PostCount(const char *name)
    {
        platform::NotificationCenter::defaultCenter().addObserver(
            this, QString::fromLatin1(name), [this](const platform::Notification &note) {
                ++count;
                last = note.object;
            });
    }
    ~PostCount() { platform::NotificationCenter::defaultCenter().removeObserver(this); }
    PostCount(const PostCount &) = delete;
    PostCount &operator=(const PostCount &) = delete;
    int count = 0;
    QVariant last;
};

} // namespace

class KeyFrameEdits : public KeyFramesFixture {
protected:
    void SetUp() override
    {
        KeyFramesFixture::SetUp();
        // T runs 10-15 s; the keys count from its start.
        parameter().setOpacityAry({valueKey(1.0, 1), valueKey(3.0, 0.5)});
        parameter().setScaleArray({pointKey(2.0, QPointF(100, 100))});
        parameter().setRotateArray({valueKey(1.5, 90)});
        m_panel = showPanel(named("T"));
    }
    OVSourceParameter &parameter() const { return *named("T")->parameter(); }
    OVUndoManager &undo() const { return OVUndoManager::defaultManager(); }

    KeyFramesPanel *m_panel = nullptr;
};

TEST_F(KeyFrameEdits, SingleMovesRoundHoldAndSnapEachOneUndoGroup)
{
    // Dragging the unselected key at 1.0 s (its centre at x 48): every step
    // is the pointer's x, rounded to 0.1 s, then held to 0 ... 5 s; with
    // Shift it lands on the playhead (12 s on the clock, x 96) within 36.
    struct Case {
        const char *name;
        std::initializer_list<double> xs;
        bool shift;
        const char *times;
    };
    for (const Case &step : {Case{"to 1.25 s", {52, 60}, false, "1.3 3"},
                           Case{"in 0.1 s steps", {51.84}, false, "1.1 3"},
                           Case{"past the end", {120, 400}, false, "3 5"},
                           Case{"past the start", {-50}, false, "0 3"},
                           Case{"Shift near the playhead", {100}, true, "2 3"},
                           Case{"Shift far from it", {140}, true, "2.9 3"}}) {
        SCOPED_TRACE(step.name);
        m_project->setCurrentTime(12);
        const QVariantList before = parameter().opacityAry();
        PostCount adjusted("adjustKeyFrames");
        KeyFrameMarkView *mark = row("Opacity")->marks()[0];
        ASSERT_TRUE(madeOneUndoGroup(undo(), [&] {
            drag(mark, step.xs, step.shift ? Qt::ShiftModifier : Qt::NoModifier);
        }));
        EXPECT_EQ(times(parameter().opacityAry()), QString::fromLatin1(step.times));
        EXPECT_EQ(adjusted.count, 1);
        EXPECT_EQ(adjusted.last.value<SourcePtr>(), named("T"));
        // The row was rebuilt at the new times, unselected.
        EXPECT_EQ(selection(row("Opacity")), QStringLiteral("0 0"));
        EXPECT_DOUBLE_EQ(row("Opacity")->marks()[0]->markX(),
                         parameter().opacityAry()[0].toMap().value(QStringLiteral("time")).toDouble() * kScale - 7);

        UndoNoticeLog log;
        EXPECT_TRUE(undoPostsExactly(undo(), log,
                                     {"notice keyFrames T {array=[{time=1,value=1},{time=3,value=0.5}],name=Opacity}"}));
        EXPECT_EQ(parameter().opacityAry(), before);
        EXPECT_DOUBLE_EQ(row("Opacity")->marks()[0]->markX(), 41);
    }
}

TEST_F(KeyFrameEdits, GroupMoveMovesEverySelectedKeyOfThePanel)
{
    KeyFrameMarkView *opacity = row("Opacity")->marks()[0];
    click(opacity);
    click(row("Scale")->marks()[0], Qt::ControlModifier);
    ASSERT_EQ(selection(row("Opacity")), QStringLiteral("1 0"));
    ASSERT_EQ(selection(row("Scale")), QStringLiteral("1"));

    // +0.5 s in small steps (1.5 points each, under a tenth of a second):
    // the steps add up.
    ASSERT_TRUE(madeOneUndoGroup(undo(), [&] {
        drag(opacity, {49.5, 51, 52.5, 54, 55.5, 57, 58.5, 60, 61.5, 63, 64.5, 66, 67.5, 69, 70.5, 72});
    }));
    EXPECT_EQ(times(parameter().opacityAry()), QStringLiteral("1.5 3"));
    EXPECT_EQ(times(parameter().scaleArray()), QStringLiteral("2.5"));
    EXPECT_EQ(times(parameter().rotateArray()), QStringLiteral("1.5"));
    // The dragged key's row is rebuilt unselected; the others keep theirs.
    EXPECT_EQ(selection(row("Opacity")), QStringLiteral("0 0"));
    EXPECT_EQ(selection(row("Scale")), QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(row("Scale")->marks()[0]->markX(), 2.5 * kScale - 7);

    // Both rows recorded; the undo puts both back.
    UndoNoticeLog log;
    ASSERT_TRUE(undo().manager()->canUndo());
    undo().undo();
    EXPECT_EQ(log.lines.size(), 2);
    EXPECT_EQ(times(parameter().opacityAry()), QStringLiteral("1 3"));
    EXPECT_EQ(times(parameter().scaleArray()), QStringLiteral("2"));
    EXPECT_EQ(parameter().scaleArray()[0].toMap().value(QStringLiteral("point")).toPointF(), QPointF(100, 100));
    EXPECT_DOUBLE_EQ(row("Scale")->marks()[0]->markX(), 2 * kScale - 7);
}

TEST_F(KeyFrameEdits, GroupMoveHoldsThenRoundsAndKeysStaySorted)
{
    // Both opacity keys selected, dragged 3 s to the right: the later one
    // stops at the end, the earlier passes nothing.
    row("Opacity")->setIsHighlight(true);
    drag(row("Opacity")->marks()[0], {48 + 3 * kScale});
    EXPECT_EQ(times(parameter().opacityAry()), QStringLiteral("4 5"));
    // The key at 5 (value 0.5) dragged back alone past the other: the list
    // is sorted again, each record with its own value.
    drag(row("Opacity")->marks()[1], {2.5 * kScale});
    const QVariantList list = parameter().opacityAry();
    EXPECT_EQ(times(list), QStringLiteral("2.5 4"));
    EXPECT_EQ(list[0].toMap().value(QStringLiteral("value")).toDouble(), 0.5);
    EXPECT_EQ(list[1].toMap().value(QStringLiteral("value")).toDouble(), 1.0);
}

TEST_F(KeyFrameEdits, SelectionByClickToggleAndAcrossRows)
{
    KeyFramesPanel *other = showPanel(named("U"));
    named("U")->parameter()->setOpacityAry({valueKey(1.0, 1)});
    other->updateKeyFramesWithName(QStringLiteral("Opacity"));
    other->rows()[0]->setIsHighlight(true);
    row("Scale")->setIsHighlight(true);

    // Selected 0.2 s after the press, not at the release.
    KeyFrameMarkView *first = row("Opacity")->marks()[0];
    QTest::mouseClick(first, Qt::LeftButton, Qt::NoModifier, first->rect().center());
    EXPECT_FALSE(first->isHighlight());
    QTRY_VERIFY(first->isHighlight());
    // A plain click clears the other rows of its panel, not other panels.
    EXPECT_EQ(selection(row("Scale")), QStringLiteral("0"));
    EXPECT_EQ(selection(other->rows()[0]), QStringLiteral("1"));

    // Ctrl or Shift toggles one mark and leaves the others.
    row("Scale")->setIsHighlight(true);
    click(row("Opacity")->marks()[1], Qt::ControlModifier);
    EXPECT_EQ(selection(row("Opacity")), QStringLiteral("1 1"));
    click(first, Qt::ShiftModifier);
    EXPECT_EQ(selection(row("Opacity")), QStringLiteral("0 1"));
    EXPECT_EQ(selection(row("Scale")), QStringLiteral("1"));

    // A plain click in the same row leaves only that mark.
    click(first);
    EXPECT_EQ(selection(row("Opacity")), QStringLiteral("1 0"));

    // A drag cancels the pending selection.
    KeyFrameMarkView *rotation = row("Rotation")->marks()[0];
    QTest::mousePress(rotation, Qt::LeftButton, Qt::NoModifier, rotation->rect().center());
    EXPECT_TRUE(rotation->hasPendingSelection());
    const QPointF global = rotation->mapToGlobal(QPointF(9, 7));
    QMouseEvent move(QEvent::MouseMove, rotation->mapFromGlobal(global), global, Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(rotation, &move);
    EXPECT_FALSE(rotation->hasPendingSelection());
    EXPECT_FALSE(rotation->isHighlight());
    QTest::mouseRelease(rotation, Qt::LeftButton, Qt::NoModifier, rotation->mapFromGlobal(global).toPoint());
}

TEST_F(KeyFrameEdits, BoxSelectionGrowsAndShrinks)
{
    // Rows from the top: Anchor 0-20, Position 20-40, Rotation 40-60,
    // Scale 60-80, Opacity 80-100. Marks: Opacity at x 41 and 137, Scale at
    // 89, Rotation at 65.
    row("Scale")->setIsHighlight(true);
    boxDrag(m_panel, QPoint(30, 99), {QPoint(60, 70)}, false);
    ASSERT_NE(m_panel->boxView(), nullptr);
    EXPECT_EQ(m_panel->boxView()->geometry(), QRect(30, 70, 30, 29));
    EXPECT_EQ(selection(row("Opacity")), QStringLiteral("1 0"));
    EXPECT_EQ(selection(row("Scale")), QStringLiteral("0"));
    // Growing takes in the Scale key; the Rotation row lies above the box.
    QMouseEvent grow(QEvent::MouseMove, QPointF(100, 61), m_panel->mapToGlobal(QPointF(100, 61)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_panel, &grow);
    EXPECT_EQ(selection(row("Opacity")), QStringLiteral("1 0"));
    EXPECT_EQ(selection(row("Scale")), QStringLiteral("1"));
    EXPECT_EQ(selection(row("Rotation")), QStringLiteral("0"));
    // Shrinking lets it go again.
    QMouseEvent shrink(QEvent::MouseMove, QPointF(60, 90), m_panel->mapToGlobal(QPointF(60, 90)), Qt::NoButton,
                       Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_panel, &shrink);
    EXPECT_EQ(selection(row("Scale")), QStringLiteral("0"));
    EXPECT_EQ(selection(row("Opacity")), QStringLiteral("1 0"));
    QTest::mouseRelease(m_panel, Qt::LeftButton, Qt::NoModifier, QPoint(60, 90));
    EXPECT_EQ(m_panel->boxView(), nullptr);
    EXPECT_EQ(selection(row("Opacity")), QStringLiteral("1 0"));
}

TEST_F(KeyFrameEdits, CutThenPasteAtThreeSecondsKeepsTheSpacingOnce)
{
    row("Opacity")->setIsHighlight(true); // 1.0 and 3.0
    row("Scale")->setIsHighlight(true);   // 2.0
    PostCount adjusted("adjustKeyFrames");
    m_panel->cut();
    EXPECT_EQ(times(parameter().opacityAry()), QString());
    EXPECT_EQ(times(parameter().scaleArray()), QString());
    EXPECT_EQ(times(parameter().rotateArray()), QStringLiteral("1.5"));
    ASSERT_EQ(m_panel->clipboard().size(), 5);
    EXPECT_EQ(m_panel->clipboard()[0].toMap().value(QStringLiteral("title")).toString(), QStringLiteral("Opacity"));
    EXPECT_EQ(adjusted.count, 1);

    // The earliest key lands under the pointer, the others keep their
    // distance from it; nothing is held to the layer (5 s long).
    m_panel->pasteAt(3.0 * kScale);
    EXPECT_EQ(times(parameter().opacityAry()), QStringLiteral("3 5"));
    EXPECT_EQ(times(parameter().scaleArray()), QStringLiteral("4"));
    EXPECT_EQ(parameter().scaleArray()[0].toMap().value(QStringLiteral("point")).toPointF(), QPointF(100, 100));
    EXPECT_EQ(row("Opacity")->marks().size(), 2u);
    EXPECT_EQ(adjusted.count, 2);
    EXPECT_TRUE(m_panel->clipboard().isEmpty());

    // Once: a second paste adds nothing and still announces.
    m_panel->pasteAt(1.0 * kScale);
    EXPECT_EQ(times(parameter().opacityAry()), QStringLiteral("3 5"));
    EXPECT_EQ(times(parameter().scaleArray()), QStringLiteral("4"));
    EXPECT_EQ(adjusted.count, 3);

    // Copy keeps the keys; pasting near the end keeps times past it.
    row("Opacity")->setIsHighlight(true);
    m_panel->copy();
    EXPECT_EQ(times(parameter().opacityAry()), QStringLiteral("3 5"));
    m_panel->pasteAt(4.5 * kScale);
    EXPECT_EQ(times(parameter().opacityAry()), QStringLiteral("3 4.5 5 6.5"));
}

TEST_F(KeyFrameEdits, PastedKeyReplacesTheKeyOfTheSameTenth)
{
    // The key at 1.0 (value 1) pasted at 3.04 s meets the key at 3.0
    // (value 0.5): one key of that tenth remains, the pasted one.
    row("Opacity")->marks()[0]->setIsHighlight(true);
    m_panel->copy();
    m_panel->pasteAt(3.04 * kScale);
    const QVariantList list = parameter().opacityAry();
    ASSERT_EQ(list.size(), 2);
    EXPECT_FLOAT_EQ(float(list[1].toMap().value(QStringLiteral("time")).toDouble()), 3.04f);
    EXPECT_EQ(list[1].toMap().value(QStringLiteral("value")).toDouble(), 1.0);
}

TEST_F(KeyFrameEdits, DeleteRemovesExactlyTheSelectedKeysInOneUndoGroup)
{
    // Two equal records, the second selected: the first stays.
    parameter().setOpacityAry({valueKey(2.0, 0.5), valueKey(2.0, 0.5), valueKey(3.0, 1)});
    m_panel->updateKeyFramesWithName(QStringLiteral("Opacity"));
    row("Opacity")->marks()[1]->setIsHighlight(true);
    row("Opacity")->marks()[2]->setIsHighlight(true);
    // Delete is the focused panel's own key; the pointer entering gives it
    // the focus.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), m_panel->mapToGlobal(QPointF(5, 5)));
    QCoreApplication::sendEvent(m_panel, &enter);
    EXPECT_EQ(m_window->focusWidget(), m_panel);
    PostCount adjusted("adjustKeyFrames");
    ASSERT_TRUE(madeOneUndoGroup(undo(), [&] { QTest::keyClick(m_panel, Qt::Key_Delete); }));
    EXPECT_EQ(parameter().opacityAry(), QVariantList{valueKey(2.0, 0.5)});
    EXPECT_EQ(row("Opacity")->marks().size(), 1u);
    EXPECT_EQ(adjusted.count, 1);

    UndoNoticeLog log;
    EXPECT_TRUE(undoPostsExactly(
        undo(), log,
        {"notice keyFrames T {array=[{time=2,value=0.5},{time=2,value=0.5},{time=3,value=1}],name=Opacity}"}));
    EXPECT_EQ(times(parameter().opacityAry()), QStringLiteral("2 2 3"));
    EXPECT_EQ(row("Opacity")->marks().size(), 3u);

    // Backspace too.
    row("Opacity")->marks()[0]->setIsHighlight(true);
    QTest::keyClick(m_panel, Qt::Key_Backspace);
    EXPECT_EQ(times(parameter().opacityAry()), QStringLiteral("2 3"));
}

TEST_F(KeyFrameEdits, DeleteWithNothingSelectedStillAnnounces)
{
    PostCount backup("backupKeyFrames");
    PostCount adjusted("adjustKeyFrames");
    const int groups = undo().manager()->undoCount();
    m_panel->deleteKeyFrames();
    undo().manager()->endUndoGrouping();
    EXPECT_EQ(backup.count, 1);
    EXPECT_EQ(adjusted.count, 1);
    EXPECT_EQ(undo().manager()->undoCount(), groups);
    EXPECT_EQ(times(parameter().opacityAry()), QStringLiteral("1 3"));
    // Ctrl+C, Ctrl+X and Ctrl+V belong to the Edit menu: the panel's own
    // keys do nothing with them.
    row("Opacity")->setIsHighlight(true);
    QTest::keyClick(m_panel, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(m_panel, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(times(parameter().opacityAry()), QStringLiteral("1 3"));
    EXPECT_TRUE(m_panel->clipboard().isEmpty());
}

TEST_F(KeyFrameEdits, MovedTimesReachTheParameterFileAsPythonReadsIt)
{
    // The inspector writes the parameter file after every "adjustKeyFrames".
    platform::NotificationCenter::defaultCenter().addObserver(
        this, QStringLiteral("adjustKeyFrames"), [this](const platform::Notification &note) {
            note.object.value<SourcePtr>()->saveParameterWithProjectPath(m_project->projectPath());
        });
    drag(row("Opacity")->marks()[0], {3.7 * kScale});
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    const QString path = named("T")->parameterFilePathWithProjectPath(m_project->projectPath());
    const auto read = quiblet::test::runPython(
        QStringLiteral("import plistlib, sys\n"
                       "keys = plistlib.load(open(sys.argv[1], 'rb'))['opacityKeyFrame']\n"
                       "print(' '.join('%s:%.6f:%s' % (type(k['time']).__name__, k['time'], k['value']) for k in keys))\n"),
        {path});
    ASSERT_TRUE(read.ok()) << read.err.toStdString();
    // Sorted, as 32-bit floats widened.
    EXPECT_EQ(QString::fromUtf8(read.out).trimmed(), QStringLiteral("float:3.000000:0.5 float:3.700000:1.0"));
}
