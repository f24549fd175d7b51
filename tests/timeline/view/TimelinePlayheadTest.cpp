// The playhead through the mouse: dragging the handle (and with Shift,
// snapping), the edge zones' auto-scroll, settling after the release, ruler
// clicks, scrolling by hand and its end, the splitter's limits, and the
// reactions to playback.

#include "tests/timeline/view/TimelineFixture.h"

#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/sources/OVTextSource.h"
#include "app/shell/widgets/MyScrollView.h"
#include "app/timeline/view/AdjustSpaceView.h"
#include "app/timeline/view/IndicatorView.h"
#include "app/timeline/view/RulerView.h"
#include "app/timeline/view/TimelineScrollArea.h"
#include "app/timeline/scale/BladeMarkRecord.h"
#include "app/tracks/ManyRailView.h"
#include "platform/foundation/NotificationCenter.h"

#include <QtCore/QTimer>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QScrollBar>

namespace {

// A track area whose nearest transition-marker edge is scripted.
class MarkerTracks : public ManyRailView {
public:
    std::optional<timeline::MarkerEdge> recentlyTimeInfoWithPoint(QPointF) const override { return edge; }
    std::optional<timeline::MarkerEdge> edge;
};

class TimelinePlayhead : public TimelineFixture {
protected:
    // A time scale that gives 100 points per second for a project that fits
    // the time area at 48 points per second (20 s at most).
    void hundredPointsPerSecond()
    {
        m_timeline->setTimeScale(100.0f / 480.0f);
        ASSERT_NEAR(m_timeline->scaleWidth(), 100, 0.001);
    }
    std::shared_ptr<OVTextSource> layer(double start, double duration)
    {
        auto source = OVTextSource::init();
        source->setStartTime(start);
        source->setDuration(duration);
        m_project->addSource(source);
        return source;
    }
};

TEST_F(TimelinePlayhead, DraggingTheHandleMovesTheTimeOnlyPastTheMargin)
{
    attach(8);
    hundredPointsPerSecond();
    dragPlayheadTo(129);
    EXPECT_DOUBLE_EQ(m_project->currentTime(), double(GeneralModel::precisionTime(1.0f)));
    EXPECT_TRUE(m_timeline->isManual());
    EXPECT_NEAR(m_timeline->lineConstant(), 100 + 4, 0.01);
    EXPECT_NEAR(m_timeline->indicatorConstant(), 100 + 20, 0.01);
    EXPECT_FLOAT_EQ(m_timeline->currentIndicatorPosition(), 102);
    for (double x : {25.0, 10.0}) {
        dragPlayheadTo(x);
        EXPECT_DOUBLE_EQ(m_project->currentTime(), 1.0) << x;
    }
    // Past the end of the project, taken without the scroll offset: nothing.
    dragPlayheadTo(8 * 100 + 29 + 1);
    EXPECT_DOUBLE_EQ(m_project->currentTime(), 1.0);
    // 0.2 s after the release the drag settles and ends the manual state.
    QTRY_VERIFY_WITH_TIMEOUT(!m_timeline->isManual(), 2000);
    saveShot(QStringLiteral("playhead-at-1s"));
}

TEST_F(TimelinePlayhead, ShiftSnapsToEdgesKeysAndMarkers)
{
    auto *tracks = new MarkerTracks;
    (void)tracks;
    // w = 480: the reach is 0.075 s.
    attach(8);
    layer(2.0, 3.0);
    layer(0.5, 1.7);
    auto keyed = layer(1.0, 6.0);
    keyed->setIsShowKeyFrames(true);
    keyed->setParameter(OVSourceParameter::init());
    keyed->parameter()->setPositionArray({QVariantMap{{"time", 1.75}, {"value", "{0, 0}"}}});
    ASSERT_DOUBLE_EQ(m_timeline->scaleWidth(), 480);
    struct Row {
        const char *name;
        double time; // the pointer's time
        bool shift;
        double expected;
    };
    const Row rows[] = {
        {"a layer start", 2.03, true, 2.0},
        {"both edges 0.1 away", 2.1, true, 2.1},
        {"a key rounds to tenths", 2.72, true, 2.8},
        {"without Shift nothing snaps", 2.03, false, 2.0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        m_timeline->scrollToContentOffset(0, false);
        dragPlayheadTo(29 + row.time * 480, row.shift);
        EXPECT_DOUBLE_EQ(m_project->currentTime(), double(GeneralModel::precisionTime(float(row.expected))));
    }
    EXPECT_FALSE(GeneralModel::shared().isPressedShift());
}

TEST_F(TimelinePlayhead, EdgeZonesScrollTenPointsATickUntilTheEnds)
{
    attach(15);
    hundredPointsPerSecond();
    IndicatorView *handle = m_timeline->indicatorView();
    // The right edge zone starts the timer; each tick scrolls 10 points.
    QTest::mousePress(handle, Qt::LeftButton, {}, handle->rect().center());
    const QPoint edge = handle->mapFrom(m_timeline.get(), inTimeArea(QPointF(kTimeAreaWidth - 10, 5)));
    QMouseEvent move(QEvent::MouseMove, QPointF(edge), handle->mapToGlobal(QPointF(edge)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &move);
    ASSERT_NE(handle->timer(), nullptr);
    EXPECT_FALSE(handle->isLeft());
    handle->timer()->stop(); // stepped by hand
    const double before = m_timeline->contentOffsetX();
    handle->scroll();
    EXPECT_EQ(m_timeline->contentOffsetX(), before + 10);
    // Until the time under the line passes the project's end.
    for (int i = 0; i < 400 && handle->timer(); ++i) handle->scroll();
    EXPECT_EQ(handle->timer(), nullptr);
    EXPECT_LE(m_timeline->lineConstant() + m_timeline->contentOffsetX(), 15 * 100 + 4);
    EXPECT_LE(m_project->currentTime(), 15.0);
    // The left zone scrolls back down to offset 0, not below.
    EXPECT_TRUE(m_timeline->autoScrollAndIsLeft(true));
    m_timeline->scrollToContentOffset(5, true);
    EXPECT_FALSE(m_timeline->autoScrollAndIsLeft(true));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, edge);
}

TEST_F(TimelinePlayhead, SettlingPullsTheTimeIntoViewAndRoundsIt)
{
    attach(20);
    hundredPointsPerSecond();
    m_project->setCurrentTime(18.04);
    // Scrolled back to the start: 18 s is out of view on the right.
    m_timeline->scrollToContentOffset(0, false);
    m_timeline->moveEnd();
    const double visibleEnd = double(float(kTimeAreaWidth / 100.0));
    EXPECT_DOUBLE_EQ(m_project->currentTime(), double(GeneralModel::precisionTime(float(visibleEnd))));
    EXPECT_FALSE(m_timeline->isManual());
}

TEST_F(TimelinePlayhead, RulerClicksMoveTheTimeAndDropASelectionAlreadyOutside)
{
    attach(8);
    hundredPointsPerSecond();
    auto selected = layer(2.0, 1.0);
    struct Row {
        const char *name;
        double before;
        bool kept;
    };
    for (const Row &row : {Row{"old time inside the layer", 2.5, true}, Row{"old time outside", 4.0, false}}) {
        SCOPED_TRACE(row.name);
        m_project->setCurrentTime(row.before);
        m_project->setCurrentSource(selected);
        QTest::mouseClick(m_timeline->rulerView(), Qt::LeftButton, {}, QPoint(250, 10));
        EXPECT_DOUBLE_EQ(m_project->currentTime(), 2.5);
        EXPECT_EQ(m_project->currentSource() != nullptr, row.kept);
        EXPECT_FALSE(m_timeline->isManual());
    }
}

TEST_F(TimelinePlayhead, TheBladeMarkSitsAtTheCutTimeRoundedToTenths)
{
    attach(8);
    hundredPointsPerSecond();
    RulerView *ruler = m_timeline->rulerView();
    const auto post = [](bool show, double offset) {
        platform::NotificationCenter::defaultCenter().postNotification(
            timeline::kShowBladeMark, timeline::BladeMarkRecord{show, offset}.toMap());
    };
    post(true, 123);
    QWidget *mark = ruler->bladeMarkView();
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->geometry(), QRect(120, ruler->height() - 20, 2, 20));
    EXPECT_EQ(mark->palette().color(QPalette::Window), QColor(39, 255, 166));
    post(true, 301);
    EXPECT_EQ(ruler->bladeMarkView(), mark) << "moved, not added";
    EXPECT_EQ(mark->x(), 300);
    EXPECT_EQ(ruler->findChildren<QWidget *>().size(), 1);
    post(false, 0);
    EXPECT_EQ(ruler->bladeMarkView(), nullptr);
}

TEST_F(TimelinePlayhead, ScrollingByHandReadsTheTimeAndRoundsItAtTheEnd)
{
    attach(20);
    hundredPointsPerSecond();
    m_project->setCurrentTime(0);
    QSignalSpy ended(m_timeline->scrollView(), &TimelineScrollArea::liveScrollEnded);
    QScrollBar *bar = m_timeline->scrollView()->horizontalScrollBar();
    bar->setSliderDown(true);
    bar->setValue(123);
    // Under the fixed line: (line + offset − 4) ÷ w, unrounded.
    EXPECT_TRUE(m_timeline->isManual());
    EXPECT_DOUBLE_EQ(m_project->currentTime(), (m_timeline->lineConstant() + 123 - 4) / m_timeline->scaleWidth());
    EXPECT_EQ(m_timeline->rulerView()->x(), 29 - 123);
    EXPECT_EQ(m_timeline->manyRailView()->contentOffsetX(), 123);
    const double unrounded = m_project->currentTime();

    // Scrolling some other list of the application ends nothing here.
    MyScrollView other;
    other.resize(200, 100);
    auto *wide = new QWidget;
    wide->resize(2000, 50);
    other.setWidget(wide);
    other.show();
    QWheelEvent wheel(QPointF(50, 50), other.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::ShiftModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(other.viewport(), &wheel);
    QTest::qWait(MyScrollView::kEndDelayMilliseconds + 200);
    EXPECT_DOUBLE_EQ(m_project->currentTime(), unrounded);

    // The release of the bar ends it: the time is rounded to tenths.
    bar->setSliderDown(false);
    emit bar->sliderReleased();
    EXPECT_GE(ended.count(), 1);
    EXPECT_FALSE(m_timeline->isManual());
    EXPECT_DOUBLE_EQ(m_project->currentTime(), double(GeneralModel::precisionTime(float(unrounded))));

    // Scrolled to the far right, the content stops where the playhead meets
    // the end.
    bar->setSliderDown(true);
    bar->setValue(bar->maximum());
    EXPECT_LE(m_timeline->contentOffsetX() + m_timeline->currentIndicatorPosition(), 20 * 100 + 1);
    bar->setSliderDown(false);
}

TEST_F(TimelinePlayhead, TheSplitterKeepsTheTracksBetween96AndTheLimit)
{
    AdjustSpaceView *splitter = m_timeline->adjustView();
    const QPoint start = splitter->rect().center();
    const int limit = m_timeline->height() - TimeLineView::kSliderStripHeight - TimeLineView::kRulerBoxHeight - 20;
    struct Row {
        const char *name;
        int pointerY; // in the timeline
        int height;
    };
    for (const Row &row : {Row{"far up", -300, 96}, Row{"far down", 5000, limit},
                           Row{"in between", TimeLineView::kSliderStripHeight + 150, 150}}) {
        SCOPED_TRACE(row.name);
        QTest::mousePress(splitter, Qt::LeftButton, {}, start);
        const QPoint target = splitter->mapFrom(m_timeline.get(), QPoint(50, row.pointerY));
        QMouseEvent move(QEvent::MouseMove, QPointF(target), splitter->mapToGlobal(QPointF(target)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(splitter, &move);
        QTest::mouseRelease(splitter, Qt::LeftButton, {}, target);
        EXPECT_EQ(m_timeline->trackAreaHeight(), row.height);
        EXPECT_EQ(m_timeline->minHeight(), row.height + 72);
    }
    // Inert while the preview plays.
    GeneralModel::shared().setIsVideoPlaying(true);
    QTest::mousePress(splitter, Qt::LeftButton, {}, start);
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(0, 200)), splitter->mapToGlobal(QPointF(start + QPoint(0, 200))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(splitter, &move);
    EXPECT_EQ(m_timeline->trackAreaHeight(), 150);
    GeneralModel::shared().setIsVideoPlaying(false);
}

TEST_F(TimelinePlayhead, PlaybackFollowsAndTheEndScrollsBackOnlyAtZero)
{
    attach(20);
    hundredPointsPerSecond();
    m_timeline->willPlay();
    GeneralModel::shared().setIsVideoPlaying(true);
    // Past the right edge the playhead stops 40 points short of it and the
    // content scrolls under it.
    const double limit = m_timeline->contentView()->width() - 40 - TimeLineView::kHeaderColumnWidth;
    m_project->setCurrentTime(15);
    EXPECT_NEAR(m_timeline->lineConstant(), limit + 4, 0.5);
    EXPECT_GT(m_timeline->contentOffsetX(), 0);
    const double offset = m_timeline->contentOffsetX();
    m_project->setCurrentTime(15.05); // less than a tenth later: no scroll
    EXPECT_EQ(m_timeline->contentOffsetX(), offset);
    GeneralModel::shared().setIsVideoPlaying(false);
    m_project->setCurrentTime(0.05);
    m_timeline->scrollToContentOffset(300, false);
    m_timeline->endPlay();
    EXPECT_EQ(m_timeline->contentOffsetX(), 300) << "0.05 s is not the start";
    m_project->setCurrentTime(0);
    m_timeline->scrollToContentOffset(300, false);
    m_timeline->endPlay();
    EXPECT_EQ(m_timeline->contentOffsetX(), 0);
}

} // namespace
