// The timeline's own shortcuts ("pressShortcuts" records, Ctrl held): the
// playhead steps and ends, the current source's start and end, the next
// and previous keyframe, the time-scale toggle; and its refresh by the
// action of an undo notice.

#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/undo/OVUndoManager.h"
#include "app/timeline/keyframes/KeyFramesPanel.h"
#include "app/timeline/view/TimeLineTagView.h"
#include "app/tracks/ManyRailView.h"
#include "app/tracks/clip/MaterialView.h"
#include "app/tracks/row/MaterialListView.h"
#include "app/tracks/stack/OrbitView.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/timeline/view/TimelineFixture.h"

#include <QtCore/QPointer>
#include <QtTest/QTest>

using quiblet::test::ProjectBuilder;

namespace {

constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;

// Times count from the start of the source, not of the project: 0.5 on a layer that starts at 2 s
// lies at 2.5 on the timeline.
QVariantList keysAt(std::initializer_list<double> times)
{
    QVariantList keys;
    for (double t : times) keys.append(QVariantMap{{QStringLiteral("time"), t}});
    return keys;
}

} // namespace

// On the timeline the keys of L lie at 2.5, 3.0 and 4.0 s, the last in both lists. The volume keys
// of S lie at 1.3 and 2.7 s and its position key at 1.8 s. The table's expected values follow from
// these.
class TimelineKeys : public TimelineFixture {
protected:
    // L a picture layer 2 … 5 with position keys at 1 and 2 s and opacity
    // keys at 0.5 and 2 s; S a sound 1 … 5 with volume keys at 0.3 and 1.7
    // and a position key at 0.8 s, which a sound's keys leave out.
    void SetUp() override
    {
        TimelineFixture::SetUp();
        openBuilt(ProjectBuilder()
                      .annotation("L", 2, 3, 2, {{QStringLiteral("imageType"), 0}})
                      .annotation("S", 1, 4, 3, {{QStringLiteral("audioType"), 1}}));
        // The keys are set after openBuilt because that is where each source is sure to get a
        // parameter record.
        named("L")->parameter()->setPositionArray(keysAt({1.0, 2.0}));
        named("L")->parameter()->setOpacityAry(keysAt({0.5, 2.0}));
        named("S")->parameter()->setAudioLevelArray(keysAt({0.3, 1.7}));
        named("S")->parameter()->setPositionArray(keysAt({0.8}));
    }
};

// Each row sets the current source and the playhead, posts one key release and compares the
// playhead afterwards.
TEST_F(TimelineKeys, ShortcutTable)
{
    const Qt::KeyboardModifiers shift = Qt::ControlModifier | Qt::ShiftModifier;
    const Qt::KeyboardModifiers alt = Qt::ControlModifier | Qt::AltModifier;
    struct Row {
        const char *name;
        const char *current;
        double time;
        int key;
        Qt::KeyboardModifiers modifiers;
        double expected;
        bool textEditing = false;
    };
    // Steps are clamped to the project: 9.95 + 0.1 would be 10.05 and stops at 10, and 0.4 - 1
    // stops at 0. From 2.5, K moves on to 3.0 because a key at the playhead itself doesn't count.
    // On the sound, J from 2.0 gives 1.3 and passes over the nearer position key at 1.8.
    const Row rows[] = {
        {"→ stops at the play duration", nullptr, 9.95, Qt::Key_Right, kCtrl, 10.0},
        {"→ steps 0.1 s", nullptr, 5.0, Qt::Key_Right, kCtrl, 5.1},
        {"Shift+→ steps 1 s", nullptr, 5.0, Qt::Key_Right, shift, 6.0},
        {"Shift+← stops at 0", nullptr, 0.4, Qt::Key_Left, shift, 0.0},
        {"Alt+← goes to 0", nullptr, 5.0, Qt::Key_Left, alt, 0.0},
        {"Alt+→ goes to the end", nullptr, 5.0, Qt::Key_Right, alt, 10.0},
        {"without Ctrl nothing", nullptr, 5.0, Qt::Key_Right, Qt::NoModifier, 5.0},
        {"not while text is edited", nullptr, 5.0, Qt::Key_Right, kCtrl, 5.0, true},
        {"I to the start", "L", 7.0, Qt::Key_I, kCtrl, 2.0},
        {"O to the end", "L", 0.0, Qt::Key_O, kCtrl, 5.0},
        {"I without a current source", nullptr, 7.0, Qt::Key_I, kCtrl, 7.0},
        {"K over position and opacity", "L", 2.2, Qt::Key_K, kCtrl, 2.5},
        {"K skips the key it is on", "L", 2.5, Qt::Key_K, kCtrl, 3.0},
        {"K with equal times in two lists", "L", 3.5, Qt::Key_K, kCtrl, 4.0},
        {"J to the previous key", "L", 3.9, Qt::Key_J, kCtrl, 3.0},
        {"J on a sound: its volume keys alone", "S", 2.0, Qt::Key_J, kCtrl, 1.3},
        {"K after the last key", "L", 4.5, Qt::Key_K, kCtrl, 4.5},
        {"K without a current source", nullptr, 2.2, Qt::Key_K, kCtrl, 2.2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Set in every row, to null where none is named, because the source of the previous row
        // would otherwise stay current.
        m_project->setCurrentSource(row.current ? named(row.current) : nullptr);
        m_project->setCurrentTime(row.time);
        pressShortcut(row.key, row.modifiers, row.textEditing);
        // The tolerance absorbs rounding in the sums while staying far below the smallest step of
        // 0.1 s.
        EXPECT_NEAR(m_project->currentTime(), row.expected, 1e-5);
    }
}

TEST_F(TimelineKeys, CtrlSemicolonTogglesTheTimeScale)
{
    struct Row {
        float from;
        float to;
        double slider;
    };
    // A small scale goes up to 1.0 and a larger one down to 0.1; the change of direction lies
    // between 0.3 and 0.4. The slider shows the reciprocal, so 0.1 stands at 10.
    for (const Row &row : {Row{0.3f, 1.0f, 1.0}, Row{0.4f, 0.1f, 10.0}, Row{1.0f, 0.1f, 10.0}}) {
        SCOPED_TRACE(row.from);
        m_timeline->setTimeScale(row.from);
        pressShortcut(Qt::Key_Semicolon, kCtrl);
        EXPECT_FLOAT_EQ(m_timeline->timeScale(), row.to);
        EXPECT_NEAR(m_timeline->timeScaleSliderPosition(), row.slider, 1e-9);
        // The width of one second follows the scale: 480 points at 1.0, about 48 at 0.1. The
        // expected value is widened from the same float, since 0.1f and 0.1 differ as doubles and
        // the comparison is nearly exact.
        EXPECT_DOUBLE_EQ(m_timeline->scaleWidth(), 480 * double(row.to)) << "a 10 s project fits at any scale";
    }
    // Twice from 1.0 comes back to 1.0.
    pressShortcut(Qt::Key_Semicolon, kCtrl);
    // The last row left the scale at 0.1, so one more press brings it back to 1.0. The same key
    // without Ctrl then changes nothing.
    EXPECT_FLOAT_EQ(m_timeline->timeScale(), 1.0f);
    pressShortcut(Qt::Key_Semicolon, Qt::NoModifier);
    EXPECT_FLOAT_EQ(m_timeline->timeScale(), 1.0f);
    EXPECT_FALSE(GeneralModel::shared().isTimelineScaling());
}

// Checks what each action name makes of a notice: the bar follows the model, the bars are built
// anew, a Delete is posted, or nothing happens.
TEST_F(TimelineKeys, UndoRefreshByAction)
{
    const auto layer = named("L");
    named("L")->setIsShowKeyFrames(true);
    // The panel is opened so that the following cases can check that it moves with its bar.
    m_timeline->isShowKeyFramePanel(true, m_timeline->tagViews().front());
    const double scale = m_timeline->scaleWidth();
    struct Row {
        const char *name;
        const char *action;
        bool rebuilt;
        bool deletePosted;
        bool barFollows;
    };
    const Row rows[] = {
        {"position", "position", false, false, true},
        {"halfBlade", "halfBlade", false, false, true},
        {"adjustLayer of a layer", "adjustLayer", true, false, false},
        {"blade", "blade", true, false, false},
        {"removeSource of a listed layer", "removeSource", false, true, false},
        {"another action", "textSize", false, false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The model's times changed behind the bar's back, as an undo
        // leaves them.
        layer->setStartTime(3);
        layer->setDuration(1.5);
        // A QPointer turns null when the bar is destroyed, so a rebuild shows even if the new bar
        // were allocated at the same address.
        const QPointer<TimeLineTagView> before = m_timeline->tagViews().front();
        // Taken after the model changed but before the notice: the bar still has its old frame,
        // which is the reference for the cases where it must not move.
        const QRectF frame = before->frame();
        Posts variations(VideoDataManager::kVideoSourcesVariation);
        OVUndoManager::postNotice(QString::fromLatin1(row.action), QVariant::fromValue(layer),
                                  QVariantList{qint64(0), qint64(0)});
        EXPECT_EQ(variations.variations().contains(QStringLiteral("Delete 1")), row.deletePosted);
        // This also skips the reset at the end of the loop, which does no harm because the next
        // pass sets 3 and 1.5 again.
        if (row.deletePosted) continue;
        TimeLineTagView *after = m_timeline->tagViews().front();
        EXPECT_EQ(before.isNull(), row.rebuilt);
        if (row.barFollows) {
            // The scale is the width of one second, so a start of 3 s lies at three times that
            // width. The row, and with it y, stays the same.
            EXPECT_DOUBLE_EQ(after->frame().x(), 3 * scale);
            EXPECT_DOUBLE_EQ(after->frame().width(), 1.5 * scale);
            EXPECT_DOUBLE_EQ(after->frame().y(), frame.y());
            KeyFramesPanel *panel = m_timeline->keyFramesPanelOf(layer);
            ASSERT_TRUE(panel);
            // Widget geometry is in whole points, so the panel's values are the bar's with the
            // fraction cut off.
            EXPECT_EQ(panel->x(), int(3 * scale));
            EXPECT_EQ(panel->width(), int(1.5 * scale));
        } else if (!row.rebuilt) {
            // For an unrelated action the bar keeps its old frame even though the model's times
            // differ.
            EXPECT_EQ(after->frame(), frame);
        }
        // Puts back the 2 … 5 s the layer was built with before the show type is set once more for
        // the next pass.
        layer->setStartTime(2);
        layer->setDuration(3);
        m_timeline->setShowType(128);
    }

    // A layer the show type does not list: no "Delete".
    m_timeline->setShowType(1);
    Posts variations(VideoDataManager::kVideoSourcesVariation);
    OVUndoManager::postNotice(QStringLiteral("removeSource"), QVariant::fromValue(layer));
    // Nothing at all may be posted here, which is stricter than the absence of a Delete.
    EXPECT_TRUE(variations.objects.isEmpty());
}

TEST_F(TimelineKeys, UndoRefreshOfClipsTouchesOnlyTheirTracks)
{
    // This replaces the project from SetUp, so pointers to its sources or bars would be out of
    // date; clips and layer are looked up afterwards.
    openBuilt(ProjectBuilder().videos(0, {{"A", 2}}).videos(1, {{"B", 2}}).annotation("L", 2, 3, 2,
                                                                                      {{QStringLiteral("imageType"), 0}}));
    // Finds a row by its track index, not by its place in the list. A missing track and an empty
    // one both give an empty string.
    const auto clipsOf = [this](int track) {
        QStringList names;
        for (OrbitView *row : m_timeline->manyRailView()->orbitViews())
            if (row->index() == track)
                for (MaterialView *view : row->materialListView()->materialViews()) names << view->source()->tagName();
        return names.join(QLatin1Char(' '));
    };
    // Shows that A had a view on track 0 at first, so the empty result after the notice means it
    // was taken away.
    ASSERT_EQ(clipsOf(0), QStringLiteral("A"));
    TimeLineTagView *bar = m_timeline->tagViews().front();
    const QRectF frame = bar->frame();
    // A moved to track 1 in the model, as an undone move leaves it.
    const auto clip = named("A");
    // The move is announced to the model before it is made, and no view is told; the notice below
    // has to bring the tracks up to date.
    m_project->willMoveVideoMaterial(clip);
    m_project->moveVideoMaterialFromSource(clip, 1, 1);
    Posts variations(VideoDataManager::kVideoSourcesVariation);
    OVUndoManager::postNotice(QStringLiteral("adjustLayer"), QVariant::fromValue(clip), QVariantList{qint64(0), qint64(1)});
    EXPECT_EQ(clipsOf(0), QString());
    EXPECT_EQ(clipsOf(1), QStringLiteral("B A"));
    // The same object is still there, so the layer bars were not built anew, unlike with the same
    // action on a layer.
    EXPECT_EQ(m_timeline->tagViews().front(), bar) << "the layer rows stay";
    // A clip's trim or move restored changes no layer bar.
    clip->setStartTime(7);
    // For a layer these two actions move its bar; for a clip, even with a changed start, the bar
    // of L must keep both its object and its frame.
    for (const char *action : {"position", "halfBlade"})
        OVUndoManager::postNotice(QString::fromLatin1(action), QVariant::fromValue(clip));
    EXPECT_EQ(m_timeline->tagViews().front(), bar);
    EXPECT_EQ(bar->frame(), frame);
    EXPECT_TRUE(variations.objects.isEmpty());
}
