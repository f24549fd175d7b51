// Clips carried by a long press on the track stack: within a track and onto
// another, read back from the saved project; a clip released over no row
// leaves the project as it was; the other tools, the tail of a clip and a
// press that moves start nothing; auto-scroll steps and stops at both ends;
// a hidden row neither scrolls nor takes the clip.

#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVSource.h"
#include "app/model/undo/OVUndoManager.h"
#include "app/tracks/clip/MaterialView.h"
#include "app/tracks/row/MaterialListView.h"
#include "app/tracks/stack/OrbitView.h"
#include "app/tracks/transition/OrbitTransitionView.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/tracks/stack/TrackStackFixture.h"

#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>

using quiblet::test::describeTransitions;
using quiblet::test::ProjectBuilder;

class LongPressTest : public TrackStackFixture {
protected:
    void SetUp() override
    {
        TrackStackFixture::SetUp();
        platform::NotificationCenter::defaultCenter().addObserver(
            this, MaterialView::kUpdatePreviewNotification, [this](const platform::Notification &) { ++m_previews; });
    }

    MaterialListView *list(int track = 0) const { return row(track)->materialListView(); }
    MaterialView *viewOf(const char *name, int track = 0) const { return list(track)->materialViewOfSource(named(name)); }

    // Presses the clip view at `local` and waits (bounded) until the row
    // carries it.
    testing::AssertionResult hold(MaterialView *view, QPointF local)
    {
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, local.toPoint());
        for (int i = 0; i < 300 && !carrier(); ++i) QTest::qWait(10);
        if (!carrier()) return testing::AssertionFailure() << "the press carried nothing";
        return testing::AssertionSuccess();
    }
    // The row that carries a clip, if any.
    MaterialListView *carrier() const
    {
        for (const OrbitView *orbit : m_rail->orbitViews())
            if (orbit->materialListView()->currentMaterView()) return orbit->materialListView();
        return nullptr;
    }
    // Sends a pointer move or release at a window point where Qt would: to
    // the widget holding the pointer.
    void pointer(QEvent::Type type, QPointF windowPoint)
    {
        QWidget *target = QWidget::mouseGrabber();
        ASSERT_TRUE(target);
        const QPointF global = m_window->mapToGlobal(windowPoint);
        const bool release = type == QEvent::MouseButtonRelease;
        QMouseEvent event(type, target->mapFromGlobal(global), global, release ? Qt::LeftButton : Qt::NoButton,
                          release ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
    }
    void carryTo(std::initializer_list<QPointF> windowPoints)
    {
        QPointF last;
        for (QPointF point : windowPoints) {
            pointer(QEvent::MouseMove, point);
            last = point;
        }
        pointer(QEvent::MouseButtonRelease, last);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    int m_previews = 0;
};

TEST_F(LongPressTest, AHeldClipIsCarriedWithinItsTrackAndOntoAnother)
{
    // B has a head transition of its own and a cross-fade with A.
    open(ProjectBuilder()
             .videos(0, {{"A", 2}, {"B", 3}, {"C", 2}})
             .videos(1, {{"D", 2}})
             .transition(0, {0, 1}, 3, 3, {0.5})
             .transition(0, {1}, 1, 1, {0.5}));
    MaterialView *b = viewOf("B");
    ASSERT_TRUE(b);
    ASSERT_EQ(list()->transitionViews().size(), 2u);
    ASSERT_TRUE(hold(b, QPointF(60, 30)));

    // Carrying: B is out of the row, the cross-fade's marker is gone, its
    // head marker rides on it, and the picture floats at most 200 wide.
    EXPECT_EQ(carrier(), list());
    EXPECT_EQ(rowsText(), QStringLiteral("A:0 C:0 | D:1"));
    EXPECT_TRUE(list()->transitionViews().empty());
    const auto riders = b->findChildren<OrbitTransitionView *>();
    ASSERT_EQ(riders.size(), 1);
    EXPECT_EQ(riders.front()->x(), 0);
    EXPECT_EQ(riders.front()->width(), 60);
    QLabel *picture = list()->screenshotView();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->parentWidget(), m_window.get());
    EXPECT_EQ(picture->width(), 200);
    auto *fade = qobject_cast<QGraphicsOpacityEffect *>(picture->graphicsEffect());
    ASSERT_TRUE(fade);
    EXPECT_DOUBLE_EQ(fade->opacity(), 0.6);
    EXPECT_TRUE(GeneralModel::shared().isSourceMoveTrack());
    EXPECT_TRUE(m_project->isNeedSave());

    // Onto V2 after D: B moves with its head transition; the cross-fade
    // with A goes.
    carryTo({pointOnRow(0, 500), pointOnRow(1, 450)});
    EXPECT_FALSE(list()->screenshotView());
    EXPECT_FALSE(carrier());
    EXPECT_FALSE(GeneralModel::shared().isSourceMoveTrack());
    EXPECT_EQ(m_previews, 1);
    EXPECT_EQ(rowsText(), QStringLiteral("A:0 C:0 | D:1 B:1"));
    EXPECT_EQ(savedText(), QStringLiteral("0/0 0/1 A:0@0 C:0@2 D:1@0 B:1@2"));
    EXPECT_EQ(describeTransitions(*m_project, 1), QStringLiteral("1[1]=0.5"));
    ASSERT_TRUE(viewOf("B", 1));
    EXPECT_TRUE(viewOf("B", 1)->isVisible());

    // One undo puts B back on V1 between A and C with its head transition
    // (the timeline then reloads the two rows the notice names); the order
    // is what the step records, so the cross-fade stays gone.
    OVUndoManager::defaultManager().undo();
    EXPECT_EQ(savedText(), QStringLiteral("0/1 0/0 A:0@0 B:0@2 C:0@5 D:1@0"));
    EXPECT_EQ(describeTransitions(*m_project, 0), QStringLiteral("1[1]=0.5"));

    // Within a track: A carried past C's end goes last.
    open(ProjectBuilder().videos(0, {{"A", 2}, {"B", 2}, {"C", 2}}).videos(1, {{"D", 2}}));
    ASSERT_TRUE(hold(viewOf("A"), QPointF(40, 30)));
    carryTo({pointOnRow(0, 650)});
    EXPECT_EQ(rowsText(), QStringLiteral("B:0 C:0 A:0 | D:1"));
    EXPECT_EQ(savedText(), QStringLiteral("0/0 0/0 B:0@0 C:0@2 A:0@4 D:1@0"));
}

TEST_F(LongPressTest, AClipReleasedOverNoRowLeavesTheProjectAsItWas)
{
    open(ProjectBuilder()
             .videos(0, {{"A", 2}, {"B", 3}, {"C", 2}})
             .videos(1, {{"D", 2}})
             .transition(0, {0, 1}, 3, 3, {0.5}));
    const QString saved = savedText();
    ASSERT_TRUE(hold(viewOf("B"), QPointF(60, 30)));
    // Below the rows, where the timeline's slider strip sits.
    const QPointF below = m_rail->scrollView()->widget()->mapTo(m_window.get(),
                                                                QPointF(300, m_rail->moreOrbitsHeight() + 5));
    carryTo({below});
    EXPECT_EQ(savedText(), saved);
    EXPECT_EQ(rowsText(), QStringLiteral("A:0 B:0 C:0 | D:1"));
    EXPECT_EQ(describeTransitions(*m_project, 0), QStringLiteral("3[0,1]=0.5"));
    EXPECT_EQ(m_previews, 1);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);

    // A later long press of another clip works.
    ASSERT_TRUE(hold(viewOf("C"), QPointF(40, 30)));
    carryTo({pointOnRow(1, 450)});
    EXPECT_EQ(rowsText(), QStringLiteral("A:0 B:0 | D:1 C:1"));
    EXPECT_EQ(m_previews, 2);
}

TEST_F(LongPressTest, OnlyAStillPressOfTheSelectToolAwayFromTheTailStartsACarry)
{
    struct Case {
        const char *what;
        int tool;
        double x;
    };
    // B is 300 points wide: its last 20 points start at 280.
    const Case cases[] = {
        {"trim tool", 2, 60}, {"position tool", 3, 60}, {"blade tool", 4, 60}, {"zoom tool", 5, 60},
        {"select tool in the last 20 points", 1, 285},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        open(ProjectBuilder().videos(0, {{"A", 2}, {"B", 3}}));
        GeneralModel::shared().setCurrentCursorType(c.tool);
        QTest::mousePress(viewOf("B"), Qt::LeftButton, Qt::NoModifier, QPoint(int(c.x), 30));
        EXPECT_FALSE(list()->isLongPressPending());
        QTest::mouseRelease(viewOf("B"), Qt::LeftButton, Qt::NoModifier, QPoint(int(c.x), 30));
        EXPECT_FALSE(carrier());
        GeneralModel::shared().setCurrentCursorType(1);
    }

    // A press that moves 3 points waits on and the clip stays put; past 4
    // points it is a move of the clip, the whole distance from the press.
    open(ProjectBuilder().videos(0, {{"A", 2}}).clip(0, "B", 3, 3));
    MaterialView *b = viewOf("B");
    QTest::mousePress(b, Qt::LeftButton, Qt::NoModifier, QPoint(60, 30));
    EXPECT_TRUE(list()->isLongPressPending());
    QMouseEvent small(QEvent::MouseMove, QPointF(63, 30), b->mapToGlobal(QPointF(63, 30)), Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(b, &small);
    EXPECT_TRUE(list()->isLongPressPending());
    EXPECT_DOUBLE_EQ(named("B")->startTime(), 3);
    QMouseEvent far(QEvent::MouseMove, QPointF(70, 30), b->mapToGlobal(QPointF(70, 30)), Qt::NoButton,
                    Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(b, &far);
    EXPECT_FALSE(list()->isLongPressPending());
    EXPECT_NEAR(named("B")->startTime(), 3.1, 1e-6);
    QTest::mouseRelease(b, Qt::LeftButton, Qt::NoModifier, QPoint(70, 30));
    EXPECT_FALSE(carrier());
}

TEST_F(LongPressTest, AutoScrollStepsThirtyPointsAndStopsAtBothEnds)
{
    open(ProjectBuilder().videos(0, {{"A", 2}, {"B", 3}}).videos(1, {{"D", 2}}).videos(2, {{"E", 2}}));
    m_rail->setContentWidth(4000);
    const double screen = GeneralModel::screenSize().width();
    const double rowWidth = list()->width();
    const double limit = list()->documentView()->width() - screen - rowWidth / 2;
    ASSERT_GT(limit, 90) << "the document must be wider than the screen";

    ASSERT_TRUE(hold(viewOf("B"), QPointF(60, 30)));
    // Within 40 points of the right end: the timer runs, towards the right.
    pointer(QEvent::MouseMove, pointOnRow(0, rowWidth - 20));
    EXPECT_TRUE(list()->isAutoScrolling());
    EXPECT_TRUE(list()->isToRightScroll());
    EXPECT_FALSE(list(1)->isAutoScrolling());
    // Stepped by hand: 30 points a tick, every row following.
    list()->autoScroll();
    list()->autoScroll();
    EXPECT_DOUBLE_EQ(list()->contentOffset(), 60);
    EXPECT_DOUBLE_EQ(list(2)->visibleRect().x(), 60);
    // Back in the middle: it stops.
    pointer(QEvent::MouseMove, pointOnRow(0, rowWidth / 2));
    EXPECT_FALSE(list()->isAutoScrolling());
    // To the right end of the document: it stops at the limit.
    pointer(QEvent::MouseMove, pointOnRow(0, rowWidth - 20));
    while (list()->isAutoScrolling()) list()->autoScroll();
    EXPECT_DOUBLE_EQ(list()->contentOffset(), limit);
    // Towards 0: the left zone, down to 0 and no further.
    pointer(QEvent::MouseMove, pointOnRow(0, 10));
    EXPECT_TRUE(list()->isAutoScrolling());
    EXPECT_FALSE(list()->isToRightScroll());
    while (list()->isAutoScrolling()) list()->autoScroll();
    EXPECT_DOUBLE_EQ(list()->contentOffset(), 0);
    EXPECT_DOUBLE_EQ(list(1)->visibleRect().x(), 0);
    // At 0 the left zone starts nothing.
    pointer(QEvent::MouseMove, pointOnRow(0, 10));
    EXPECT_FALSE(list()->isAutoScrolling());

    // A hidden row neither scrolls nor takes the clip: B goes back.
    list(1)->setIsDisable(true);
    pointer(QEvent::MouseMove, pointOnRow(1, rowWidth - 20));
    EXPECT_FALSE(list(1)->isAutoScrolling());
    carryTo({pointOnRow(1, 450)});
    EXPECT_EQ(rowsText(), QStringLiteral("A:0 B:0 | D:1 | E:2"));
    EXPECT_FALSE(list()->isAutoScrolling());
}
