// The blade tool and the keys of a layer bar on a 1029-point timeline at
// 48 points per second: the mark on the 0.1 s grid and the ruler's, the
// cut by Ctrl+B and by a click (refused within 0.1 s of either end), the
// trims to the mark and to the playhead with their undo, the keyframe
// toggle of the selected bar, and the records posted on leaving.

#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVSource.h"
#include "app/model/undo/OVUndoManager.h"
#include "app/timeline/keyframes/KeyFramesPanel.h"
#include "app/timeline/scale/BladeMarkRecord.h"
#include "app/timeline/view/RulerView.h"
#include "app/timeline/view/TimeLineTagView.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/model/UndoExpectations.h"
#include "tests/timeline/view/TimelineFixture.h"

#include <QtGui/QEnterEvent>
#include <QtTest/QTest>

using quiblet::test::ProjectBuilder;

namespace {

// The number under which the general model knows the blade; the tests also use 1 for the ordinary
// tool and 5 for zoom.
constexpr int kBlade = 4;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
const Qt::KeyboardModifiers kCtrlAlt = Qt::ControlModifier | Qt::AltModifier;

// The blade mark records posted while it lives.
class BladeMarks : public Posts {
public:
    BladeMarks() : Posts(timeline::kShowBladeMark) {}
    // The newest record is at the back and the oldest at the front. Both calls need at least one
    // post, so the tests assert the count first.
    timeline::BladeMarkRecord back() const { return timeline::BladeMarkRecord::fromVariant(objects.back()); }
    timeline::BladeMarkRecord front() const { return timeline::BladeMarkRecord::fromVariant(objects.front()); }
};

} // namespace

class TimelineBlade : public TimelineFixture {
protected:
    // 48 points per second: the time scale 0.1 on a 10 s project.
    void open(const ProjectBuilder &builder)
    {
        // The project is opened before the scale is set, since the points per second depend on its
        // duration as well as on T. Here the plain product applies: 480 · 0.1 = 48.
        openBuilt(builder);
        m_timeline->setTimeScale(0.1f);
        GeneralModel::shared().setCurrentCursorType(kBlade);
        // T is kept as a 32-bit value: 48 to a few millionths.
        ASSERT_NEAR(m_timeline->scaleWidth(), 48, 1e-4);
    }
    void TearDown() override
    {
        // The tool is kept in a model shared by all tests, so the blade must not stay chosen after
        // this one.
        GeneralModel::shared().setCurrentCursorType(1);
        TimelineFixture::TearDown();
    }
    // Looked up afresh where needed, because a cut rebuilds the rows and an older pointer may then
    // be out of date.
    TimeLineTagView *barOf(const char *name) const
    {
        for (TimeLineTagView *each : m_timeline->tagViews())
            if (each->tagInfo() == named(name)) return each;
        return nullptr;
    }
    // x counts from the bar's left edge, not from the timeline's. The event is delivered before
    // sendEvent returns, so the mark can be checked right after the call.
    static void enter(QWidget *bar, double x)
    {
        const QPointF local(x, 10);
        QEnterEvent event(local, local, bar->mapToGlobal(local));
        QCoreApplication::sendEvent(bar, &event);
    }
    // No button is held, which makes this a hover and not a drag.
    static void hover(QWidget *bar, double x)
    {
        const QPointF local(x, 10);
        QMouseEvent move(QEvent::MouseMove, local, bar->mapToGlobal(local), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &move);
    }
    static void leave(QWidget *bar)
    {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(bar, &event);
    }
    static void press(QWidget *bar, double x)
    {
        const QPointF local(x, 10);
        QMouseEvent event(QEvent::MouseButtonPress, local, bar->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &event);
    }
    // Gives each layer as [start, duration] in the project's order, so one string shows both how
    // many layers a cut left and where they lie.
    QString spans() const
    {
        QStringList out;
        for (const auto &layer : m_project->annotationsAry())
            out << QStringLiteral("[%1, %2]").arg(layer->startTime()).arg(layer->duration());
        return out.join(QLatin1Char(' '));
    }
};

TEST_F(TimelineBlade, TheMarkSnapsTheRulerFollowsAndCtrlBCuts)
{
    open(ProjectBuilder().annotation("T", 2, 3));
    BladeMarks marks;
    TimeLineTagView *text = barOf("T");
    // 2 s at 48 points per second is 96, the base for the positions that follow.
    ASSERT_NEAR(text->frame().x(), 96, 1e-4);
    enter(text, 52);
    ASSERT_TRUE(text->trimMarkView());
    // The values fit a mark taken 4 points left of the pointer: (96 + 52 − 4) ÷ 48 = 3.0 s. That
    // is 1 s into the bar, hence x 48 here, and 3 · 48 = 144 in the record and on the ruler.
    EXPECT_EQ(text->trimMarkView()->x(), 48);
    EXPECT_EQ(text->cursor().shape(), Qt::BitmapCursor) << "the blade cursor";
    EXPECT_EQ(text->cursor().hotSpot(), QPoint(12, 0));
    ASSERT_EQ(size_t(marks.objects.size()), 1u);
    EXPECT_TRUE(marks.back().isShow);
    EXPECT_NEAR(marks.back().offset, 144, 1e-4);
    ASSERT_TRUE(m_timeline->rulerView()->bladeMarkView());
    EXPECT_EQ(m_timeline->rulerView()->bladeMarkView()->x(), 144);

    // Moving: 3.104 s snaps to 3.1 (x 52.8 in the bar).
    hover(text, 57);
    ASSERT_EQ(size_t(marks.objects.size()), 2u);
    EXPECT_NEAR(marks.back().offset, 148.8, 1e-4);
    // The record keeps the exact 148.8, while a widget can only sit on whole points, so the
    // ruler's mark is at 149.
    EXPECT_EQ(m_timeline->rulerView()->bladeMarkView()->x(), 149);
    // Back to the 3 s mark, because the cut is made where the mark stands.
    hover(text, 52);

    pressShortcut(Qt::Key_B, Qt::NoModifier);
    EXPECT_EQ(spans(), QStringLiteral("[2, 3]")) << "without Ctrl nothing";
    // The cut shortens one layer and adds another, and both changes must come back with one undo.
    EXPECT_TRUE(quiblet::test::madeOneUndoGroup(OVUndoManager::defaultManager(),
                                                [] { pressShortcut(Qt::Key_B, kCtrl); }));
    // The two parts meet at the mark and together keep the old span: 1 s from 2 to 3, and 2 s from
    // 3 to 5.
    EXPECT_EQ(spans(), QStringLiteral("[2, 1] [3, 2]"));
    EXPECT_EQ(m_timeline->tagViews().size(), 2u) << "the rows were rebuilt";
    OVUndoManager::defaultManager().undo();
    EXPECT_EQ(spans(), QStringLiteral("[2, 3]"));
}

TEST_F(TimelineBlade, NoCutWithin0Point1OfEitherEnd)
{
    // Starting off the grid: the mark snaps to 2.1 s, 0.05 s into it, or
    // to 5.0 s, 0.05 s before its end.
    open(ProjectBuilder().annotation("O", 2.05, 3));
    // The bar starts at 2.05 · 48 = 98.4. x 6 gives (98.4 + 6 − 4) ÷ 48 = 2.09, which snaps to
    // 2.1; x 146 gives 5.008, which snaps to 5.0, while the layer ends at 5.05.
    for (double x : {6.0, 146.0}) {
        SCOPED_TRACE(x);
        TimeLineTagView *layer = barOf("O");
        enter(layer, x);
        ASSERT_TRUE(layer->trimMarkView());
        pressShortcut(Qt::Key_B, kCtrl);
        // The trims to the mark obey the same limit as the cut, so all four ways of using the mark
        // are tried in both places.
        pressShortcut(Qt::Key_BracketLeft, kCtrl);
        pressShortcut(Qt::Key_BracketRight, kCtrl);
        press(layer, x);
        EXPECT_EQ(m_project->annotationsAry().size(), 1u);
        EXPECT_NEAR(named("O")->startTime(), 2.05, 1e-6);
        EXPECT_NEAR(named("O")->duration(), 3, 1e-6);
        // Leaving takes the mark away, so the next round starts with a fresh one.
        leave(layer);
    }
    // A click 1 s in cuts.
    TimeLineTagView *layer = barOf("O");
    // The mark snaps to 3.2 s here, far more than 0.1 s from both ends, so the same click that was
    // refused above now splits the layer.
    enter(layer, 60);
    press(layer, 60);
    EXPECT_EQ(m_project->annotationsAry().size(), 2u);
}

TEST_F(TimelineBlade, CtrlBracketOnASoundMovesItsMediaInOneUndoStep)
{
    open(ProjectBuilder()
             .annotation("S", 1, 4, 3,
                         {{QStringLiteral("audioType"), 1}, {QStringLiteral("trimLocation"), 1.0},
                          {QStringLiteral("originalDuration"), 8.0}}));
    const auto sound = named("S");
    TimeLineTagView *bar = barOf("S");
    // The mark 0.5 s in: 1.5 s, x 24 in the bar.
    enter(bar, 28);
    // 24 points in the bar are 0.5 s, the amount by which the next shortcut moves the start.
    ASSERT_EQ(bar->trimMarkView()->x(), 24);
    m_project->setNeedSave(false);
    EXPECT_TRUE(quiblet::test::madeOneUndoGroup(OVUndoManager::defaultManager(),
                                                [] { pressShortcut(Qt::Key_BracketLeft, kCtrl); }));
    // The end stays at 5 s: the start moves by 0.5, the duration shrinks by 0.5, and the place in
    // the media moves on by 0.5, so the remaining part sounds as it did before.
    EXPECT_FLOAT_EQ(float(sound->startTime()), 1.5f);
    EXPECT_FLOAT_EQ(float(sound->duration()), 3.5f);
    EXPECT_FLOAT_EQ(float(sound->trimLocation()), 1.5f);
    // The bar follows the model at once: 1.5 · 48 = 72 for its left edge and 3.5 · 48 = 168 for
    // its width.
    EXPECT_NEAR(bar->frame().x(), 72, 1e-4);
    EXPECT_NEAR(bar->frame().width(), 168, 1e-4);
    // The mark goes with the trim, so a further trim needs the pointer to enter again, as it does
    // below.
    EXPECT_FALSE(bar->trimMarkView());
    EXPECT_TRUE(m_project->isNeedSave());
    EXPECT_FLOAT_EQ(float(m_project->playDuration()), 5.0f) << "recomputed";
    OVUndoManager::defaultManager().undo();
    EXPECT_FLOAT_EQ(float(sound->startTime()), 1);
    EXPECT_FLOAT_EQ(float(sound->duration()), 4);
    EXPECT_FLOAT_EQ(float(sound->trimLocation()), 1);
    EXPECT_NEAR(bar->frame().x(), 48, 1e-4) << "the bar follows the undo";

    // Ctrl+] at 3 s in.
    enter(bar, 148);
    // The mark is at (48 + 148 − 4) ÷ 48 = 4 s. Trimming the end there leaves 3 s, and the place
    // in the media stays, since the start has not moved.
    pressShortcut(Qt::Key_BracketRight, kCtrl);
    EXPECT_FLOAT_EQ(float(sound->duration()), 3);
    EXPECT_FLOAT_EQ(float(sound->trimLocation()), 1);
}

TEST_F(TimelineBlade, PlayheadTrimsAndTheKeyframeToggleOfTheSelectedBar)
{
    open(ProjectBuilder()
             .annotation("T", 2, 3)
             .annotation("S", 2, 3, 3,
                         {{QStringLiteral("audioType"), 1}, {QStringLiteral("trimLocation"), 1.0},
                          {QStringLiteral("originalDuration"), 8.0}}));
    // Trims to the playhead do not use the mark, so they are tried under the ordinary tool.
    GeneralModel::shared().setCurrentCursorType(1);
    const auto text = named("T");
    const auto sound = named("S");
    m_project->setCurrentTime(2.05);
    // These shortcuts act on the selected bar. With none selected they must do nothing, although
    // the playhead lies inside both layers.
    pressShortcut(Qt::Key_BracketRight, kCtrlAlt);
    pressShortcut(Qt::Key_A, kCtrlAlt);
    EXPECT_FLOAT_EQ(float(text->duration()), 3) << "no bar selected";
    EXPECT_FALSE(text->isShowKeyFrames());

    barOf("T")->setSelected(true);
    // T starts at 2 s and the playhead is at 2.05 s, so this trim is refused and the full 3 s
    // remain.
    pressShortcut(Qt::Key_BracketRight, kCtrlAlt);
    EXPECT_FLOAT_EQ(float(text->duration()), 3) << "0.05 s would remain";
    // The same keys show the keyframes and hide them again; unlike the trim, the toggle does not
    // depend on where the playhead is.
    pressShortcut(Qt::Key_A, kCtrlAlt);
    EXPECT_TRUE(text->isShowKeyFrames());
    EXPECT_NE(m_timeline->keyFramesPanelOf(text), nullptr);
    pressShortcut(Qt::Key_A, kCtrlAlt);
    EXPECT_FALSE(text->isShowKeyFrames());
    EXPECT_EQ(m_timeline->keyFramesPanelOf(text), nullptr);

    m_project->setCurrentTime(4);
    m_project->setNeedSave(false);
    EXPECT_TRUE(quiblet::test::madeOneUndoGroup(OVUndoManager::defaultManager(),
                                                [] { pressShortcut(Qt::Key_BracketRight, kCtrlAlt); }));
    // From 2 s to the playhead at 4 s leaves 2 s, which is 96 points.
    EXPECT_FLOAT_EQ(float(text->duration()), 2);
    EXPECT_NEAR(barOf("T")->frame().width(), 96, 1e-4);
    EXPECT_TRUE(m_project->isNeedSave());
    EXPECT_FLOAT_EQ(float(m_project->playDuration()), 5) << "the sound ends last now";
    // The third argument makes the shortcut arrive as if text were being edited, when the keys
    // belong to the text and the layer must stay as it is.
    pressShortcut(Qt::Key_BracketRight, kCtrlAlt, true);
    pressShortcut(Qt::Key_BracketLeft, kCtrlAlt, true);
    EXPECT_FLOAT_EQ(float(text->duration()), 2) << "not while text is edited";

    // A sound trimmed at its start to a playhead before its media begins:
    // the edge stops 1 s earlier, where the sound starts.
    barOf("T")->setSelected(false);
    barOf("S")->setSelected(true);
    // Reaching 0.5 s would take 1.5 s more of the sound, but only 1 s of media lies before its
    // trimmed start. So the start moves from 2 to 1, the duration grows to 4 and trimLocation ends
    // at 0, never below.
    m_project->setCurrentTime(0.5);
    pressShortcut(Qt::Key_BracketLeft, kCtrlAlt);
    EXPECT_FLOAT_EQ(float(sound->startTime()), 1);
    EXPECT_FLOAT_EQ(float(sound->duration()), 4);
    EXPECT_FLOAT_EQ(float(sound->trimLocation()), 0);
    // One undo restores start, duration and place in the media together.
    OVUndoManager::defaultManager().undo();
    EXPECT_FLOAT_EQ(float(sound->startTime()), 2);
    EXPECT_FLOAT_EQ(float(sound->duration()), 3);
    EXPECT_FLOAT_EQ(float(sound->trimLocation()), 1);
}

TEST_F(TimelineBlade, LeavingPostsTheRecordUnderEveryToolButZoom)
{
    open(ProjectBuilder().annotation("T", 2, 3));
    BladeMarks marks;
    TimeLineTagView *text = barOf("T");
    for (int tool : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE(tool);
        GeneralModel::shared().setCurrentCursorType(tool);
        enter(text, 52);
        // Entering can post a record of its own under some tools. Clearing the list here leaves
        // only what the leave event posts.
        marks.objects.clear();
        leave(text);
        // The zoom tool is the one exception and stays silent. Under the others the record says
        // hide, and the bar drops its mark and goes back to the arrow.
        if (tool == 5) {
            EXPECT_TRUE(marks.objects.isEmpty());
        } else {
            ASSERT_EQ(size_t(marks.objects.size()), 1u);
            EXPECT_FALSE(marks.front().isShow);
            EXPECT_FALSE(text->trimMarkView());
            EXPECT_EQ(text->cursor().shape(), Qt::ArrowCursor);
        }
    }
    // The ruler listens to those records, so after the last round no mark may be left on it
    // either.
    EXPECT_FALSE(m_timeline->rulerView()->bladeMarkView());
}
