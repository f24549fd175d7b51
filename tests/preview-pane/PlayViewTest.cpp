// The track view stack: one view per track in track order, later tracks on
// top, hidden flags followed, never empty, and every view's orbitIndex equal
// to its track's position after tracks are inserted and deleted; a project
// without tracks keeps one empty view.

#include "app/model/document/VideoDataManager.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/preview/PlayView.h"
#include "app/preview/PlayViewDelegate.h"
#include "tests/model/ProjectBuilder.h"
#include "tests/preview-pane/FakeTrackView.h"
#include "tests/preview-pane/PaneHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using quiblet::test::FakeTrackView;
using quiblet::test::FakeTrackViews;
using quiblet::test::ProjectBuilder;
using quiblet::test::scratchFolder;

// Keeps the sources in the order the stack reports them, so a test can check both how often it was
// told and about which clip.
class RecordingStackDelegate : public PlayViewDelegate {
public:
    void playViewDeleteAnnotation(PlayView *, const SourcePtr &source) override { deleted.push_back(source); }
    void playViewDidSeleteAnnotation(PlayView *, const SourcePtr &source) override { selected.push_back(source); }
    std::vector<SourcePtr> deleted;
    std::vector<SourcePtr> selected;
};

class PlayViewTest : public ::testing::Test {
protected:
    // A project with `tracks` tracks (one clip each), the ones listed hidden.
    void open(int tracks, std::initializer_list<int> hidden = {})
    {
        // Each track gets one clip named after its index, C0, C1 and so on, which lets a test look
        // up the clip of a given track by name.
        ProjectBuilder builder;
        for (int i = 0; i < tracks; ++i) builder.clip(i, QStringLiteral("C%1").arg(i).toUtf8().constData(), 0, 2);
        for (int track : hidden) builder.hidden(track);
        project = std::shared_ptr<VideoDataManager>(builder.load(scratchFolder(QStringLiteral("stack"))).release());
        // This is how the project reaches the stack: no test passes it in directly. Calling open()
        // again while a stack exists therefore acts as a project switch that the stack takes up at
        // its next reload.
        OVQuibletManager::defaultManager().setCurrentVideo(project);
    }
    // Needs open() first. In tests that loop over rows the new stack is built before the
    // assignment destroys the old one, so view pointers from an earlier row must not be used after
    // this call.
    void makeStack()
    {
        stack = std::make_unique<PlayView>(views.factory());
        stack->resize(320, 180);
        stack->setDelegate(&delegate);
        stack->show();
    }
    // Returns a copy of the list, so a test can hold it and compare pointers after the stack has
    // changed its own. The cast holds because the stack's views come from the fake factory.
    std::vector<FakeTrackView *> listed() const
    {
        std::vector<FakeTrackView *> out;
        for (PlayTrackView *view : stack->playItemsArray()) out.push_back(static_cast<FakeTrackView *>(view));
        return out;
    }
    // The listed views from bottom to top, as Qt stacks the children.
    std::vector<PlayTrackView *> zOrder() const
    {
        std::vector<PlayTrackView *> out;
        // Qt keeps child widgets in stacking order with the last one on top. Children that are no
        // longer in the stack's list are skipped, so a replaced view still waiting for deletion
        // does not disturb the comparison.
        for (QObject *child : stack->children()) {
            auto *view = qobject_cast<PlayTrackView *>(child);
            const auto &list = stack->playItemsArray();
            if (view && std::find(list.begin(), list.end(), view) != list.end()) out.push_back(view);
        }
        return out;
    }
    // Checks two rules together: each view's orbitIndex is its place in the list, and the list
    // order is also the stacking order from bottom to top. Inserting a view in the middle has to
    // keep both.
    void expectIndicesArePositions()
    {
        const auto &list = stack->playItemsArray();
        for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i]->orbitIndex(), int64_t(i)) << "view " << i;
        EXPECT_EQ(zOrder(), list);
    }

    std::shared_ptr<VideoDataManager> project;
    FakeTrackViews views;
    RecordingStackDelegate delegate;
    // Declared last so that it is destroyed first, while the delegate and the factory's records
    // still exist.
    std::unique_ptr<PlayView> stack;
};

TEST_F(PlayViewTest, ThreeTracksGiveThreeViewsTrackZeroAtTheBottomAndTheHiddenOneHidden)
{
    open(3, {1});
    makeStack();
    const auto list = listed();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_FALSE(list[0]->isHidden());
    EXPECT_TRUE(list[1]->isHidden());
    EXPECT_FALSE(list[2]->isHidden());
    expectIndicesArePositions();
    for (FakeTrackView *view : list) {
        EXPECT_EQ(view->delegate(), stack.get());
        EXPECT_EQ(view->geometry(), stack->rect());
    }
}

TEST_F(PlayViewTest, ReloadWithTheSameNumberOfTracksKeepsTheViewsAndFollowsTheHiddenFlags)
{
    open(2);
    makeStack();
    const auto before = listed();
    // Only the model changes here. The view is expected to follow once reloadData reads the flag
    // again.
    project->orbits()[1]->setIsInvisible(true);
    stack->reloadData();
    // Compares pointers, so views rebuilt with equal contents would fail.
    EXPECT_EQ(listed(), before);
    for (FakeTrackView *view : before) EXPECT_TRUE(view->calls.contains(QStringLiteral("reloadData")));
    EXPECT_TRUE(before[1]->isHidden());
    // The factory's own count also catches a view that was made during the reload and then thrown
    // away.
    EXPECT_EQ(views.made.size(), 2u);
}

TEST_F(PlayViewTest, ReloadAfterAProjectSwitchBuildsNewViewsOnTheStoredCanvas)
{
    open(2);
    makeStack();
    const auto before = listed();
    open(3, {2});
    // Stored before the reload because the new views are expected to take it up there. It differs
    // from the stack's own 320 x 180 rectangle, so a view given the stack's size would be noticed.
    OVQuibletManager::defaultManager().setContentViewFrame(QRectF(10, 20, 160, 90));
    stack->reloadData();
    const auto after = listed();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(stack->videoDataManger(), project);
    // The replaced views are read after the reload, so they have to stay alive until reloadData
    // has returned.
    for (FakeTrackView *old : before) {
        EXPECT_TRUE(old->calls.contains(QStringLiteral("clean")));
        EXPECT_TRUE(old->calls.contains(QStringLiteral("removeAllSubject")));
    }
    for (FakeTrackView *view : after) {
        EXPECT_EQ(view->frame, QRectF(10, 20, 160, 90));
        EXPECT_TRUE(view->calls.contains(QStringLiteral("reloadData")));
    }
    EXPECT_TRUE(after[2]->isHidden());
    expectIndicesArePositions();
}

TEST_F(PlayViewTest, TrackInsertsAndDeletesKeepEveryIndexOnItsTrack)
{
    struct Row {
        const char *name;
        int tracks;
        bool insert;
        int64_t index;
        // Which of the original views (by track), or -1 for the new view,
        // each position holds afterwards.
        std::vector<int> expected;
    };
    // Expected lists name views by their old track. Inserting at 1 into three tracks gives {0, -1,
    // 1, 2}: view 0 stays, a new view takes position 1, and the old views 1 and 2 move up to
    // indices 2 and 3.
    const std::vector<Row> rows = {
        {"append", 2, true, 2, {0, 1, -1}},
        {"insert at the bottom", 2, true, 0, {-1, 0, 1}},
        {"insert in the middle", 3, true, 1, {0, -1, 1, 2}},
        {"insert far past the end appends", 2, true, 9, {0, 1, -1}},
        {"delete the middle", 3, false, 1, {0, 2}},
        {"delete the bottom", 3, false, 0, {1, 2}},
        {"delete the top", 3, false, 2, {0, 1}},
        {"delete a track that is not there", 2, false, 7, {0, 1}},
        {"delete a negative index", 2, false, -1, {0, 1}},
        {"delete the only track", 1, false, 0, {-1}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        open(row.tracks);
        makeStack();
        const auto original = listed();
        if (row.insert) {
            // The project gets a clamped index while the stack gets the raw one. In the row with
            // index 9 and two tracks the project inserts at 2, and the stack has to arrive at the
            // same place by itself.
            project->insertOrbitWithIndex(std::min<int64_t>(row.index, row.tracks));
            stack->addOrbit(row.index);
        } else {
            // For 7 and -1 the project is left alone, but the stack is still told to delete, and
            // it must then keep all its views.
            if (row.index >= 0 && row.index < row.tracks) {
                auto orbits = project->orbits();
                orbits.erase(orbits.begin() + row.index);
                project->setOrbits(orbits);
            }
            stack->deleteOrbit(row.index);
        }
        const auto after = listed();
        ASSERT_EQ(after.size(), row.expected.size());
        for (std::size_t i = 0; i < after.size(); ++i) {
            // A new view has no old track to compare with, so it is enough that its pointer is not
            // among the originals. Deleting the only track ends here too: its view is replaced,
            // not kept.
            if (row.expected[i] < 0)
                EXPECT_TRUE(std::find(original.begin(), original.end(), after[i]) == original.end()) << i;
            else
                EXPECT_EQ(after[i], original[std::size_t(row.expected[i])]) << i;
        }
        expectIndicesArePositions();
    }
}

// An open project without tracks still has one view, empty, for track 0
// (the pane's clock reads the first view).
TEST_F(PlayViewTest, AProjectWithoutTracksKeepsOneEmptyViewForTrackZero)
{
    // The project is emptied after it has become current and before a stack is told, so a stack
    // made next finds a project with no tracks.
    const auto withoutTracks = [this] {
        open(1);
        project->setOrbits({});
    };
    struct Row {
        const char *name;
        std::function<void()> before;  // the project the stack is made on
        std::function<void()> after;   // then this happens to it
        std::size_t views;
        bool sameViews;                // the views made first are kept
    };
    // The empty view stands in for track 0: adding the first track reuses it, so the count stays
    // at 1, and only the second track adds another. Taking tracks away or switching to an empty
    // project gives a new view instead.
    const std::vector<Row> rows = {
        {"made on a project without tracks", withoutTracks, [] {}, 1, true},
        {"reloaded", withoutTracks, [this] { stack->reloadData(); }, 1, true},
        {"reloaded again after a relayout", withoutTracks,
         [this] {
             stack->reloadItemSize(QRectF());
             stack->reloadData();
             stack->reloadData();
         },
         1, true},
        {"its first track added", withoutTracks,
         [this] {
             project->insertOrbitWithIndex(0);
             stack->addOrbit(0);
         },
         1, true},
        {"its first track added, then a second", withoutTracks,
         [this] {
             project->insertOrbitWithIndex(0);
             stack->addOrbit(0);
             project->insertOrbitWithIndex(1);
             stack->addOrbit(1);
         },
         2, false},
        {"switched to from a project with tracks", [this] { open(2); },
         [&] {
             withoutTracks();
             stack->reloadData();
         },
         1, false},
        {"its only track deleted, then reloaded", [this] { open(1); },
         [this] {
             project->setOrbits({});
             stack->deleteOrbit(0);
             stack->reloadData();
         },
         1, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        views.made.clear();
        row.before();
        makeStack();
        // Taken between the two steps, so it holds the views made on the starting project, before
        // anything happens to it.
        const auto first = listed();
        row.after();
        const auto after = listed();
        ASSERT_EQ(after.size(), row.views);
        // Compares whole lists. The row that adds a second track expects false simply because the
        // list grew from one view to two.
        EXPECT_EQ(after == first, row.sameViews);
        for (FakeTrackView *view : after) {
            EXPECT_FALSE(view->isHidden());
            EXPECT_EQ(view->geometry(), stack->rect());
        }
        expectIndicesArePositions();
        EXPECT_EQ(stack->videoDataManger(), project);
    }
}

TEST_F(PlayViewTest, HiddenFlagsAreFollowedOnlyWhenTheTrackAgrees)
{
    open(2, {1});
    makeStack();
    const auto list = listed();
    // The call is only a prompt to look again: the track's own flag decides, so asking to hide a
    // track that is not marked hidden changes nothing.
    stack->invisibleOrbit(0); // track 0 is not hidden: its view stays shown
    EXPECT_FALSE(list[0]->isHidden());
    stack->visibleOrbit(1); // track 1 is hidden: its view stays hidden
    EXPECT_TRUE(list[1]->isHidden());
    project->orbits()[0]->setIsInvisible(true);
    stack->invisibleOrbit(0);
    EXPECT_TRUE(list[0]->isHidden());
    project->orbits()[1]->setIsInvisible(false);
    stack->visibleOrbit(1);
    EXPECT_FALSE(list[1]->isHidden());
    // Indices past the end and below zero must be accepted without reaching into the list. There
    // is nothing to compare afterwards; returning normally is the result.
    stack->invisibleOrbit(5);
    stack->visibleOrbit(-2);
}

TEST_F(PlayViewTest, RelayoutUsesTheStoredCanvasAndOnlyMovesWhilePanning)
{
    open(2);
    makeStack();
    OVQuibletManager::defaultManager().setContentViewFrame(QRectF(5, 6, 70, 80));
    // The rectangle passed in must be ignored in favour of the stored canvas, which is why the two
    // differ.
    stack->reloadItemSize(QRectF(0, 0, 1, 1));
    for (FakeTrackView *view : listed()) EXPECT_EQ(view->frame, QRectF(5, 6, 70, 80));
    project->setWindowStateType(8);
    // Building the stack and the first relayout may have left entries, and the next check compares
    // the complete call list.
    for (FakeTrackView *view : listed()) view->calls.clear();
    stack->reloadItemSize(QRectF());
    // Equality rather than contains: in window state 8 a relayout may do nothing to a view beyond
    // this one move.
    for (FakeTrackView *view : listed()) EXPECT_EQ(view->calls, QStringList{QStringLiteral("movePixovaView")});
    // Leaves state 8 before the auto-fit is checked.
    project->setWindowStateType(0);
    stack->reloadAutoFit(QRectF());
    for (FakeTrackView *view : listed()) EXPECT_TRUE(view->calls.contains(QStringLiteral("autoFitFrame")));
}

TEST_F(PlayViewTest, TimeSeekPlayAndStopReachEveryView)
{
    open(2);
    makeStack();
    stack->setCurrentTime(2.5);
    EXPECT_DOUBLE_EQ(stack->currentTime(), 2.5);
    stack->updateCurrnetTime(0, true);
    stack->play();
    stack->stop();
    // The lists must match in full and in order, with updateCurrnetTime recorded as seek. Calls
    // made on the views while the stack is being built would show up here as well.
    for (FakeTrackView *view : listed()) {
        EXPECT_EQ(view->calls, (QStringList{QStringLiteral("setCurrentTime"), QStringLiteral("seek"),
                                            QStringLiteral("play"), QStringLiteral("stop")}));
    }
}

TEST_F(PlayViewTest, ADeletedClipDisablesEveryOverlayBeforeTheDelegateHears)
{
    open(2);
    makeStack();
    const auto list = listed();
    const auto clip = quiblet::test::sourceNamed(*project, "C1");
    // Calls the stack the way a track view reports to its delegate. Only view 1 reports, yet the
    // overlay of view 0 must be disabled too.
    stack->playPixovaViewDeleteAnnotation(list[1], clip);
    for (FakeTrackView *view : list) EXPECT_FALSE(view->isItemEnabled());
    ASSERT_EQ(delegate.deleted.size(), 1u);
    EXPECT_EQ(delegate.deleted[0], clip);
    stack->playPixovaViewDidSeleteAnnotation(list[0], clip);
    EXPECT_EQ(delegate.selected.size(), 1u);
}

} // namespace
