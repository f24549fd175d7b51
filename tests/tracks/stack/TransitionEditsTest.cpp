// Transitions on the clip rows of a track stack: the picker's preview and
// drop (read back from the saved project with plistlib), the clip menu's
// additions, removal from a marker, edge drags of a marker with their undo,
// a middle press handed to the clip's trim, and the markers' pictures.

#include "app/model/document/OrbitProperty.h"
#include "app/model/document/OrbitTransition.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/FilterDragRecord.h"
#include "app/model/sources/OVSource.h"
#include "app/model/undo/OVUndoManager.h"
#include "app/preview/TransitionDragFrame.h"
#include "app/shell/widgets/InterfaceImage.h"
#include "app/tracks/clip/MaterialView.h"
#include "app/tracks/row/MaterialListView.h"
#include "app/tracks/stack/OrbitView.h"
#include "app/tracks/transition/OrbitTransitionView.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/model/UndoExpectations.h"
#include "tests/support/ExternalTool.h"
#include "tests/tracks/stack/TrackStackFixture.h"

#include <QtCore/QMimeData>
#include <QtGui/QDropEvent>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>

using quiblet::test::describeTransitions;
using quiblet::test::madeOneUndoGroup;
using quiblet::test::ProjectBuilder;

class TransitionEditsTest : public TrackStackFixture {
protected:
    void TearDown() override
    {
        GeneralModel::shared().setDraggingItemFrame(QRectF());
        GeneralModel::shared().setWillAddTransitionInfo({});
        GeneralModel::setTrackers({}, {});
        TrackStackFixture::TearDown();
    }

    MaterialListView *list(int track = 0) const { return row(track)->materialListView(); }
    MaterialView *viewOf(const char *name) const { return list()->materialViewOfSource(named(name)); }
    // A cell of the picker (`width` x 40) at document x `x` of row 0, in
    // window coordinates.
    QRectF cellAt(double x, double width = 60) const
    {
        return QRectF(list()->documentView()->mapTo(m_window.get(), QPointF(x, 10)), QSizeF(width, 40));
    }
    // "A>60(1) B<30(3)": the clip views showing a preview marker, its side
    // and location.
    QString preview() const
    {
        QStringList parts;
        for (const MaterialView *view : list()->markerViews())
            parts << QStringLiteral("%1%2(%3)")
                         .arg(nameOf(view->source()), view->markerIsFirst() ? QStringLiteral("<") : QStringLiteral(">"))
                         .arg(view->markerLocation());
        return parts.join(QLatin1Char(' '));
    }
    // The saved project's transitions of track 0 read by plistlib:
    // "[0, 1] 3 3 [1.0]" per transition.
    QString savedTransitions() const
    {
        EXPECT_TRUE(m_project->save());
        const auto result = quiblet::test::runPython(QStringLiteral(R"(
import plistlib, sys
p = plistlib.load(open(sys.argv[1], 'rb'))
print('; '.join('%s %d %d %s' % (t.get('indexs'), t['location'], t['type'], [round(d, 3) for d in t['durations']])
                for t in p['orbits'][0].get('transitions', [])))
)"),
                                                     {m_project->projectPath() + QStringLiteral("/quiblet.plist")});
        EXPECT_TRUE(result.ok()) << result.err.toStdString();
        return QString::fromUtf8(result.out).trimmed();
    }
    // The picker's cell carried over the row and dropped there.
    void dragAndDrop(int type, QRectF cell)
    {
        GeneralModel::shared().setDragedTransitionType(type);
        QMimeData mime;
        ASSERT_TRUE(FilterDragRecord(FilterDragRecord::Use::Transition, type).writeToMimeData(mime));
        const QPointF at = list()->mapFrom(m_window.get(), cell.center());
        TransitionDragFrame::begin(cell, cell.center());
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list(), &enter);
        QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list(), &move);
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list(), &drop);
    }
    OrbitTransitionView *marker(size_t i = 0) const
    {
        const auto markers = list()->transitionViews();
        return i < markers.size() ? markers[i] : nullptr;
    }
    // Presses the marker at its x `from`, moves by `dx` and releases.
    void dragMarker(OrbitTransitionView *view, double from, double dx)
    {
        const QPointF start(from, 20);
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, start.toPoint());
        const QPointF end = start + QPointF(dx, 0);
        QMouseEvent move(QEvent::MouseMove, end, view->mapToGlobal(end), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &move);
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, end.toPoint());
    }
};

TEST_F(TransitionEditsTest, ThePreviewShowsAHeadATailOrBetweenWhereTheTrackAllowsIt)
{
    struct Case {
        const char *what;
        int type;
        double x;
        QString shown;
    };
    // A 0-4 s, B 4-8 s: 0-400 and 400-800 points.
    const Case cases[] = {
        {"A's head", 1, 5, QStringLiteral("A<(1)")},
        {"B's tail", 1, 745, QStringLiteral("B>(2)")},
        {"between A and B", 3, 370, QStringLiteral("A>(3) B<(3)")},
        {"a blend type on one clip: refused", 3, 5, QString()},
        {"the spotlight at a head: refused", 10, 5, QString()},
        {"inside one clip: nothing", 1, 200, QString()},
    };
    open(ProjectBuilder().clip(0, "A", 0, 4).clip(0, "B", 4, 4).videos(1, {{"C", 2}}));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        GeneralModel::shared().setDragedTransitionType(c.type);
        GeneralModel::shared().setDraggingItemFrame(cellAt(c.x));
        EXPECT_EQ(preview(), c.shown);
        EXPECT_TRUE(list(1)->markerViews().empty());
    }
    // The cell's centre leaves the row: cleared.
    GeneralModel::shared().setDragedTransitionType(1);
    GeneralModel::shared().setDraggingItemFrame(cellAt(5));
    EXPECT_EQ(list()->draggingLocation(), 1);
    GeneralModel::shared().setDraggingItemFrame(cellAt(5).translated(0, 400));
    EXPECT_EQ(preview(), QString());
    EXPECT_EQ(list()->draggingLocation(), 0);

    // A 0.1 s gap between the clips shows nothing between them.
    open(ProjectBuilder().clip(0, "A", 0, 4).clip(0, "B", 4.1, 4));
    GeneralModel::shared().setDragedTransitionType(3);
    GeneralModel::shared().setDraggingItemFrame(cellAt(375));
    EXPECT_EQ(preview(), QString());
}

TEST_F(TransitionEditsTest, ADropFitsTheClipsRoomAndAnOverlapShortensThePlay)
{
    QStringList events;
    GeneralModel::setTrackers([&](const QString &, const QString &, const QString &label, const QVariant &) { events << label; },
                              {});
    struct Case {
        const char *what;
        double bLength;
        int type;
        double x, width;
        QString saved;
    };
    const Case cases[] = {
        {"tail of a 0.5 s clip", 0.5, 1, 410, 40, QStringLiteral("[1] 2 1 [0.5]")},
        {"tail of a 4 s clip", 4, 1, 745, 60, QStringLiteral("[1] 2 1 [1.0]")},
        {"between, not overlapping: half a second on each", 4, 2, 370, 60, QStringLiteral("[0, 1] 3 2 [0.5, 0.5]")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        open(ProjectBuilder().clip(0, "A", 0, 4).clip(0, "B", 4, c.bLength));
        ASSERT_TRUE(madeOneUndoGroup(OVUndoManager::defaultManager(), [&] { dragAndDrop(c.type, cellAt(c.x, c.width)); }));
        EXPECT_EQ(savedTransitions(), c.saved);
        EXPECT_EQ(list()->transitionViews().size(), 1u);
        EXPECT_TRUE(list()->markerViews().empty());
    }
    EXPECT_EQ(events.count(QStringLiteral("Effect_Success_Transition_gav3")), 3);

    // A room of 0.05 s keeps nothing, and nothing is left to undo.
    open(ProjectBuilder().clip(0, "A", 0, 4).clip(0, "B", 4, 0.55).transition(0, {1}, 1, 1, {0.5}));
    dragAndDrop(1, cellAt(410, 40));
    EXPECT_EQ(savedTransitions(), QStringLiteral("[1] 1 1 [0.5]"));

    // A 0-4 s and B 4-8 s with a cross-fade: one entry of 1 s, 7 s of play.
    open(ProjectBuilder().clip(0, "A", 0, 4).clip(0, "B", 4, 4));
    dragAndDrop(3, cellAt(370));
    EXPECT_EQ(savedTransitions(), QStringLiteral("[0, 1] 3 3 [1.0]"));
    EXPECT_NEAR(m_project->playDuration(), 7, 1e-6);

    // Its right edge dragged 22 points out: the length grows by half of
    // it past the edge (1.1 s, 6.9 s of play); one undo puts it back.
    OrbitTransitionView *crossFade = marker();
    ASSERT_TRUE(crossFade);
    EXPECT_EQ(crossFade->timeLabel()->text(), QStringLiteral("1.0s"));
    // The drop's event is over: its undo group closes.
    QCoreApplication::processEvents();
    ASSERT_TRUE(madeOneUndoGroup(OVUndoManager::defaultManager(),
                                 [&] { dragMarker(crossFade, crossFade->width() - 2, 22); }));
    EXPECT_EQ(savedTransitions(), QStringLiteral("[0, 1] 3 3 [1.1]"));
    EXPECT_NEAR(m_project->playDuration(), 6.9, 1e-5);
    OVUndoManager::defaultManager().undo();
    EXPECT_EQ(savedTransitions(), QStringLiteral("[0, 1] 3 3 [1.0]"));
}

TEST_F(TransitionEditsTest, AHeadOrTailMarkersEdgeFollowsThePointerAndStoresTenthsAtTheRelease)
{
    // A tail marker of 1 s on A (300-400): its left edge to 327 stores
    // 0.73 s as 0.7 s; past 20 points it keeps its last width.
    open(ProjectBuilder().clip(0, "A", 0, 4).clip(0, "B", 4, 4).transition(0, {0}, 2, 1, {1.0}));
    OrbitTransitionView *tail = marker();
    ASSERT_TRUE(tail);
    ASSERT_EQ(tail->x(), 300);
    dragMarker(tail, 2, 25);
    EXPECT_EQ(savedTransitions(), QStringLiteral("[0] 2 1 [0.7]"));
    EXPECT_FALSE(tail->isHighlight());
    OVUndoManager::defaultManager().undo();
    EXPECT_EQ(savedTransitions(), QStringLiteral("[0] 2 1 [1.0]"));

    // A head marker on B (400-500): its right edge pulled to 26 points wide
    // takes it (0.3 s shown), to 15 points keeps 26.
    open(ProjectBuilder().clip(0, "A", 0, 4).clip(0, "B", 4, 4).transition(0, {1}, 1, 1, {1.0}));
    OrbitTransitionView *head = marker();
    ASSERT_TRUE(head);
    QTest::mousePress(head, Qt::LeftButton, Qt::NoModifier, QPoint(98, 20));
    EXPECT_TRUE(head->isAdjustTransition());
    EXPECT_TRUE(head->isSelected());
    const auto step = [&](double x) {
        QMouseEvent move(QEvent::MouseMove, QPointF(x, 20), head->mapToGlobal(QPointF(x, 20)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(head, &move);
    };
    step(26);
    EXPECT_EQ(head->width(), 26);
    EXPECT_EQ(head->timeLabel()->text(), QStringLiteral("0.3s"));
    step(15);
    EXPECT_EQ(head->width(), 26);
    QTest::mouseRelease(head, Qt::LeftButton, Qt::NoModifier, QPoint(15, 20));
    EXPECT_EQ(savedTransitions(), QStringLiteral("[1] 1 1 [0.3]"));
}

TEST_F(TransitionEditsTest, TheClipMenuAddsWhatFitsAndTheMarkerMenuRemovesWithUndo)
{
    struct Case {
        const char *what;
        double length;
        double tailPart;
        QString saved;
    };
    const Case cases[] = {
        {"a 0.6 s clip with a 0.2 s tail gets 0.4 s", 0.6, 0.2, QStringLiteral("[0] 2 1 [0.2]; [0] 1 2 [0.4]")},
        {"a 3 s clip gets 1 s", 3, 0, QStringLiteral("[0] 1 2 [1.0]")},
        {"no room: nothing, no undo step", 0.15, 0.1, QStringLiteral("[0] 2 1 [0.1]")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ProjectBuilder builder;
        builder.clip(0, "A", 0, c.length).clip(0, "B", 5, 2);
        if (c.tailPart > 0) builder.transition(0, {0}, 2, 1, {c.tailPart});
        open(builder);
        QStringList opened;
        platform::NotificationCenter::defaultCenter().addObserver(
            this, QStringLiteral("openTransitionList"), [&](const platform::Notification &) { opened << "open"; });
        viewOf("A")->menuAction(QStringLiteral("addTransitionAtStart"));
        platform::NotificationCenter::defaultCenter().removeObserver(this, QStringLiteral("openTransitionList"));
        EXPECT_EQ(opened.size(), 1);
        EXPECT_EQ(m_delegate.log.value(0), QStringLiteral("scroll 0"));
        const bool fits = c.length - c.tailPart >= 0.1;
        const auto add = [] {
            platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("addTransition"),
                                                                           QVariant::fromValue(quint32(2)));
        };
        if (fits)
            ASSERT_TRUE(madeOneUndoGroup(OVUndoManager::defaultManager(), add));
        else
            EXPECT_FALSE(madeOneUndoGroup(OVUndoManager::defaultManager(), add));
        EXPECT_EQ(savedTransitions(), c.saved);
    }

    // "Add Transition at End" on a 4 s clip at 400 points: to its right
    // edge less half its width.
    open(ProjectBuilder().clip(0, "A", 0, 4));
    viewOf("A")->menuAction(QStringLiteral("addTransitionAtEnd"));
    EXPECT_EQ(m_delegate.log.value(0), QStringLiteral("scroll 200"));

    // Delete from the marker's menu: gone from the saved file; one undo
    // brings it back.
    open(ProjectBuilder().clip(0, "A", 0, 4).clip(0, "B", 4, 4).transition(0, {0, 1}, 3, 2, {0.5, 0.5}));
    ASSERT_TRUE(marker());
    ASSERT_TRUE(madeOneUndoGroup(OVUndoManager::defaultManager(),
                                 [&] { marker()->menuAction(QStringLiteral("delete")); }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(savedTransitions(), QString());
    EXPECT_TRUE(list()->transitionViews().empty());
    OVUndoManager::defaultManager().undo();
    EXPECT_EQ(savedTransitions(), QStringLiteral("[0, 1] 3 2 [0.5, 0.5]"));
}

TEST_F(TransitionEditsTest, AMiddlePressNearAClipEdgeTrimsThatClip)
{
    // A's tail marker covers 300-400; a press 5 points from A's end trims A.
    open(ProjectBuilder().clip(0, "A", 0, 4).clip(0, "B", 5, 2).transition(0, {0}, 2, 1, {1.0}));
    OrbitTransitionView *tail = marker();
    ASSERT_TRUE(tail);
    dragMarker(tail, 95, -50);
    EXPECT_NEAR(named("A")->duration(), 3.5, 1e-6);
    // A press in the middle away from the edges only selects the marker.
    dragMarker(tail, 50, 0);
    EXPECT_NEAR(named("A")->duration(), 3.5, 1e-6);
}

TEST(TransitionMarkerPictures, EveryTypeHasItsPictureAndOthersNone)
{
    const char *names[] = {"fadeintowhite", "fadeintoblack", "blend",     "spin",      "wipeleft", "wiperight",
                           "horizontalblur", "verticalblur", "crosszoom", "spotlight", "clockwipe"};
    for (int type = 1; type <= 11; ++type) {
        SCOPED_TRACE(type);
        const QString name = OrbitTransitionView::imageNamedWithType(type);
        EXPECT_EQ(name, QStringLiteral("transition_") + QLatin1String(names[type - 1]) + QStringLiteral("01"));
        EXPECT_FALSE(shell::InterfaceImage::named(name).isNull());
    }
    EXPECT_EQ(OrbitTransitionView::imageNamedWithType(0), QString());
    EXPECT_EQ(OrbitTransitionView::imageNamedWithType(12), QString());
}
