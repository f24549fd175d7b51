// Where track clips go in the track stack: drops beyond the last row or on
// a row, pastes to the clip's own track, clips carried between the tracks
// (one that no row takes goes back exactly), the nearest marker edge over
// all rows, one sideways offset for every row, and the clip row's layout
// on real views.

#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVSource.h"
#include "app/shell/widgets/MyScrollView.h"
#include "app/tracks/clip/MaterialView.h"
#include "app/tracks/row/MaterialListView.h"
#include "app/tracks/stack/OrbitView.h"
#include "app/tracks/transition/OrbitTransitionView.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/tracks/stack/TrackStackFixture.h"

#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

using quiblet::test::makeSource;
using quiblet::test::ProjectBuilder;

class TrackRoutingTest : public TrackStackFixture {
protected:
    // A point below the last row, in window coordinates.
    QPointF belowTheRows() const
    {
        return m_rail->scrollView()->widget()->mapTo(m_window.get(),
                                                     QPointF(300, m_rail->moreOrbitsHeight() + 5));
    }
};

TEST_F(TrackRoutingTest, ADropBeyondTheLastRowMakesATrackOrGoesToTheLastOne)
{
    // One track: a new V2 with only the clip, at its start; no variation.
    open(ProjectBuilder().videos(0, {{"A", 2}}));
    m_rail->draggedObject(makeSource("N", 1, 7, 3), belowTheRows());
    EXPECT_EQ(rowsText(), QStringLiteral("A:0 | N:1"));
    EXPECT_EQ(savedText(), QStringLiteral("0/0 0/0 A:0@0 N:1@0"));
    EXPECT_TRUE(takeNotices().isEmpty());
    EXPECT_TRUE(m_delegate.log.isEmpty());

    // Three tracks: after the last clip of V3, and the playhead moves there.
    open(ProjectBuilder().videos(0, {{"A", 2}}).videos(1, {{"B", 1}}).videos(2, {{"C", 4}}));
    m_rail->draggedObject(makeSource("N", 1, 0, 3), belowTheRows());
    EXPECT_EQ(rowsText(), QStringLiteral("A:0 | B:1 | C:2 N:2"));
    EXPECT_EQ(savedText(), QStringLiteral("0/0 0/0 0/0 A:0@0 B:1@0 C:2@0 N:2@4"));
    EXPECT_DOUBLE_EQ(m_project->currentTime(), 4);
    EXPECT_EQ(m_rail->orbitViews().size(), 3u);

    // Over a row: into that track, between the clips under the point.
    open(ProjectBuilder().videos(0, {{"A", 2}}).videos(1, {{"B", 2}, {"C", 2}}));
    m_rail->draggedObject(makeSource("N", 1, 0, 1), pointOnRow(1, 210));
    EXPECT_EQ(savedText(), QStringLiteral("0/0 0/0 A:0@0 B:1@0 N:1@2 C:1@3"));
    EXPECT_DOUBLE_EQ(m_project->currentTime(), 2);
}

TEST_F(TrackRoutingTest, APasteGoesToTheClipsOwnTrackAtTheCursorOrThePlayhead)
{
    struct Case {
        const char *what;
        int64_t track;
        int cursorRow;
        QString saved;
    };
    const Case cases[] = {
        {"the cursor on the clip's row: at the cursor", 1, 1, QStringLiteral("0/0 0/0 A:0@0 B:1@0 P:1@2 C:1@3")},
        {"the cursor on another row: at the playhead", 1, 0, QStringLiteral("0/0 0/0 A:0@0 P:1@0 B:1@1 C:1@3")},
        {"the clip's track is gone: nothing", 5, 1, QStringLiteral("0/0 0/0 A:0@0 B:1@0 C:1@2")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        open(ProjectBuilder().videos(0, {{"A", 2}}).videos(1, {{"B", 2}, {"C", 2}}));
        const auto pasted = makeSource("P", 1, 0, 1, c.track);
        // Cursor at 2.1 s (between B and C), playhead at 0.
        m_rail->pasteSource(pasted, pointOnRow(c.cursorRow, 210), pointOnRow(1, 0));
        EXPECT_EQ(savedText(), c.saved);
    }
}

TEST_F(TrackRoutingTest, ACarriedClipTakenByARowMovesAndOneTakenByNoneGoesBack)
{
    QStringList events;
    GeneralModel::setTrackers([&](const QString &, const QString &, const QString &label, const QVariant &) { events << label; },
                              {});
    // B carries a head transition and closes a cross-fade with A.
    open(ProjectBuilder()
             .videos(0, {{"A", 2}, {"B", 3}, {"C", 2}})
             .videos(1, {{"D", 2}})
             .transition(0, {0, 1}, 3, 3, {0.5})
             .transition(0, {2}, 2, 1, {0.5}));
    const QString saved = savedText();
    const auto b = named("B");
    MaterialListView *list = row(0)->materialListView();
    MaterialView *view = list->materialViewOfSource(b);
    ASSERT_TRUE(view);

    // Carried and released outside every row: the track is as it was.
    m_project->willMoveVideoMaterial(b);
    m_rail->willDraggedMaterialView(view, list);
    EXPECT_FALSE(row(0)->materialListView()->materialViewOfSource(named("A"))->isTracking());
    EXPECT_TRUE(view->isTracking());
    m_rail->draggingWithSource(b, QRectF(400, 900, 80, 40), list);
    m_rail->draggedEndWithSource(b, QRectF(400, 900, 80, 40), list);
    EXPECT_EQ(savedText(), saved);
    EXPECT_EQ(rowsText(), QStringLiteral("A:0 B:0 C:0 | D:1"));
    EXPECT_TRUE(row(0)->materialListView()->materialViewOfSource(named("A"))->isTracking());
    EXPECT_EQ(events, QStringList{QStringLiteral("Edit_Success_Move_gav3")});

    // Released over V2 after its clip: it moves there.
    m_project->willMoveVideoMaterial(b);
    m_rail->willDraggedMaterialView(view, list);
    const QPointF over = pointOnRow(1, 400);
    m_rail->draggedEndWithSource(b, QRectF(over.x() - 40, over.y() - 20, 80, 40), list);
    EXPECT_EQ(rowsText(), QStringLiteral("A:0 C:0 | D:1 B:1"));
    EXPECT_EQ(events.size(), 2);
    GeneralModel::setTrackers({}, {});
}

TEST_F(TrackRoutingTest, TheNearestMarkerEdgeOverAllRowsAndTheUpperRowWinsATie)
{
    // V1: a 1 s cross-fade at 4-5 s; V2: a 0.5 + 0.5 s cut at 5.5-6.5 s.
    open(ProjectBuilder()
             .videos(0, {{"A", 5}, {"B", 5}})
             .videos(1, {{"C", 6}, {"D", 4}})
             .transition(0, {0, 1}, 3, 3, {1.0})
             .transition(1, {0, 1}, 3, 1, {0.5, 0.5}));
    struct Case {
        double x;
        bool found;
        float time, distance;
    };
    const Case cases[] = {
        {525, true, 5.0f, 0.25f}, // 25 points from V1's right edge and from V2's left edge
        {540, true, 5.5f, 0.1f},  // V2's left edge is nearer
        {380, true, 4.0f, 0.2f},  // V1's left edge
        {680, true, 6.5f, 0.3f},  // V2's right edge
        {800, false, 0, 0},       // nothing within 36 points
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.x);
        const auto edge = m_rail->recentlyTimeInfoWithPoint(pointOnRow(1, c.x));
        ASSERT_EQ(edge.has_value(), c.found);
        if (!edge) continue;
        EXPECT_FLOAT_EQ(edge->time, c.time);
        EXPECT_FLOAT_EQ(edge->distance, c.distance);
    }
}

TEST_F(TrackRoutingTest, EveryRowKeepsOneOffsetAndThePlayheadNeverPassesTheEnd)
{
    open(ProjectBuilder().videos(0, {{"A", 10}}).videos(1, {{"B", 4}}).videos(2, {{"C", 2}}));
    ASSERT_DOUBLE_EQ(m_project->playDuration(), 10);
    m_delegate.indicator = 300;
    const auto offsetOf = [this](int i) { return row(i)->materialListView()->scrollView()->horizontalScrollBar()->value(); };
    const auto scrollRowBy = [this](int i, int x) {
        MyScrollView *scroll = row(i)->materialListView()->scrollView();
        scroll->horizontalScrollBar()->setValue(x);
        platform::NotificationCenter::defaultCenter().postNotification(MyScrollView::kDidLiveScroll,
                                                                       QVariant::fromValue<QObject *>(scroll));
    };

    scrollRowBy(1, 250);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(offsetOf(i), 250) << i;
    EXPECT_EQ(m_delegate.log, QStringList{QStringLiteral("scroll 250")});
    EXPECT_DOUBLE_EQ(GeneralModel::shared().materailVisibleRect().x(), 250);

    // The playhead line at 300 may reach the end at 10 s (1000 points), no further.
    m_delegate.log.clear();
    scrollRowBy(2, 900);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(offsetOf(i), 700) << i;
    EXPECT_EQ(m_delegate.log, QStringList{QStringLiteral("scroll 700")});

    // The timeline scrolls the stack.
    m_rail->scrollToContentOffsetX(120);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(offsetOf(i), 120) << i;
}

TEST_F(TrackRoutingTest, TheClipRowLaysItsViewsInPlayTimeAndKeepsThem)
{
    // Three 5 s clips at 0, 5 and 10 s, a 1 s overlap between the first two.
    open(ProjectBuilder().videos(0, {{"A", 5}, {"B", 5}, {"C", 5}}).transition(0, {0, 1}, 3, 3, {1.0}));
    MaterialListView *list = row(0)->materialListView();
    const auto views = std::vector<MaterialView *>{list->materialViewOfSource(named("A")),
                                                   list->materialViewOfSource(named("B")),
                                                   list->materialViewOfSource(named("C"))};
    for (MaterialView *view : views) ASSERT_TRUE(view);
    EXPECT_EQ(views[0]->geometry(), QRect(0, 0, 400, 60));
    EXPECT_EQ(views[1]->geometry(), QRect(500, 0, 400, 60));
    EXPECT_EQ(views[2]->geometry(), QRect(900, 0, 500, 60));
    EXPECT_DOUBLE_EQ(views[1]->startingTime(), 1);
    EXPECT_DOUBLE_EQ(views[1]->duration(), 4);
    EXPECT_DOUBLE_EQ(views[1]->scaleMark(), 0.48);
    ASSERT_EQ(list->transitionViews().size(), 1u);
    OrbitTransitionView *marker = list->transitionViews().front();
    EXPECT_EQ(marker->geometry(), QRect(400, 0, 100, 60));
    EXPECT_DOUBLE_EQ(marker->orbitScale(), 1);
    EXPECT_DOUBLE_EQ(marker->duration(), 1);
    // The marker lies above every clip view.
    const QObjectList children = list->documentView()->children();
    for (MaterialView *view : views) EXPECT_LT(children.indexOf(view), children.indexOf(marker));

    // Bound again: the same views and marker, and a new clip under the marker.
    m_rail->draggedObject(makeSource("N", 1, 0, 2), pointOnRow(0, 1450));
    EXPECT_EQ(list->materialViewOfSource(named("A")), views[0]);
    EXPECT_EQ(list->transitionViews().front(), marker);
    const QObjectList after = list->documentView()->children();
    EXPECT_LT(after.indexOf(list->materialViewOfSource(named("N"))), after.indexOf(marker));

    // The insertion index adds the viewport's offset once.
    list->scrollToPoint(QPointF(300, 0));
    EXPECT_EQ(list->indexWithPoint(QPointF(100, 10)), 1);  // 4 s
    EXPECT_EQ(list->indexWithPoint(QPointF(500, 10)), 2);  // 8 s
    EXPECT_EQ(list->indexWithPoint(QPointF(1000, 10)), 3); // 13 s, before N (15-17 s)
}
