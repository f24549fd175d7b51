// The timeline's playhead, scrolling as one, and the track area's reports.

#include "app/timeline/view/TimeLineView.h"

#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVSource.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/timeline/scale/PlayheadSnap.h"
#include "app/timeline/scale/TimelineZoom.h"
#include "app/timeline/view/RulerView.h"
#include "app/timeline/view/TimelineScrollArea.h"
#include "app/tracks/ManyRailView.h"

#include <algorithm>
#include <cmath>

using namespace timeline;

namespace {

// The left edge of the time area lies 25 points before the line's origin.
constexpr double kDragStart = 25;

} // namespace

float TimeLineView::precisionTime(float time)
{
    return GeneralModel::precisionTime(time);
}

float TimeLineView::currentIndicatorPosition() const
{
    // setPlayheadX stores x + 20, so this comes to x + 2: two points right of the playhead's x and
    // two short of m_lineConstant.
    return float(m_indicatorConstant - 18);
}

QWidget *TimeLineView::indicatorArea() const
{
    return m_scrollView;
}

double TimeLineView::contentOffsetX() const
{
    return double(m_scrollView->visibleOrigin().x());
}

float TimeLineView::playDuration() const
{
    return m_videoData ? float(m_videoData->playDuration()) : 0.0f;
}

// Here x counts from the left edge of the visible area, so callers subtract the scroll offset from
// time * m_scaleWidth first.
void TimeLineView::setPlayheadX(double x)
{
    m_indicatorConstant = x + 20;
    m_lineConstant = x + 4;
    placeTimeArea();
}

// Undoes the 4 points added by setPlayheadX: with x = 100, offset 300 and 50 points per second,
// (104 + 300 - 4) / 50 gives 8 s. The division is unchecked, so callers test m_scaleWidth > 0
// first.
double TimeLineView::timeUnderLine(double offset) const
{
    return (m_lineConstant + offset - 4) / m_scaleWidth;
}

void TimeLineView::dropSelectionOutside(double time)
{
    if (!m_videoData) return;
    const SourcePtr current = m_videoData->currentSource();
    if (current && (time < current->startTime() || time > current->startTime() + current->duration()))
        m_videoData->setCurrentSource(nullptr);
}

void TimeLineView::moveToPoint(QPointF windowPoint)
{
    if (!m_videoData) return;
    const double w = m_scaleWidth;
    // Positions count from the time area's left edge.
    const float xc = float(m_scrollView->mapFrom(window(), windowPoint).x());
    const double end = double(playDuration()) * w + kTimeOrigin;
    if (w > 0 && xc > kDragStart && double(xc) < end) {
        const double vx = contentOffsetX();
        const float T0 = std::clamp(float((double(xc) - kTimeOrigin + vx) / w), 0.0f, playDuration());
        float T = T0;
        if (GeneralModel::shared().isPressedShift()) {
            const std::shared_ptr<VideoDataManager> open = OVQuibletManager::defaultManager().currentVideo();
            static const std::vector<SourcePtr> none;
            T = snappedPlayheadTime(T0, w, open ? open->allSources() : none,
                                    m_manyRailView->recentlyTimeInfoWithPoint(windowPoint));
        }
        // Set before the time changes, so that currentTimeChanged returns early and the playhead
        // is placed here instead. The flag stays on after this method; moveEnd, moveToTime and
        // liveScrollEnded clear it.
        m_isManual = true;
        m_videoData->setCurrentTime(double(precisionTime(T)));
        setPlayheadX(m_videoData->currentTime() * w - vx);
    }
    dropSelectionOutside(m_videoData->currentTime());
}

// Pulls the time back into the visible stretch: at offset 200, width 500 and 100 points per second
// it ends up between 2 and 7 s. Clearing m_isManual last lets currentTimeChanged place the
// playhead again.
void TimeLineView::moveEnd()
{
    if (!m_videoData || !(m_scaleWidth > 0)) return;
    m_isManual = true;
    const double vx = contentOffsetX();
    double t = m_videoData->currentTime();
    t = std::min(t, double(float((vx + m_scrollView->width()) / m_scaleWidth)));
    t = std::max(t, double(float(vx / m_scaleWidth)));
    m_videoData->setCurrentTime(double(precisionTime(float(t))));
    setPlayheadX(m_videoData->currentTime() * m_scaleWidth - vx);
    m_isManual = false;
}

// Scrolls one 10-point step and returns false, without scrolling, once the content would pass its
// start or the playhead would pass the end of the play duration.
bool TimeLineView::autoScrollAndIsLeft(bool left)
{
    if (!(m_scaleWidth > 0)) return false;
    const double offset = contentOffsetX() + (left ? -10 : 10);
    if (offset < 0 || m_lineConstant + offset > double(float(double(playDuration()) * m_scaleWidth)) + 4) return false;
    scrollToContentOffset(offset, true);
    return true;
}

void TimeLineView::scrollToContentOffset(double x, bool resetTime)
{
    // This scroll is silent, so the ruler and the tracks have to be moved by hand.
    // currentTimeChanged passes resetTime as false so that following the time does not set it
    // again.
    m_scrollView->scrollContentTo(QPoint(int(std::lround(x)), m_scrollView->visibleOrigin().y()));
    placeRuler();
    m_manyRailView->scrollToPoint(QPointF(x, 0));
    if (resetTime && m_videoData && m_scaleWidth > 0) m_videoData->setCurrentTime(timeUnderLine(x));
}

void TimeLineView::moveToTime(double seconds)
{
    if (!m_videoData) return;
    m_isManual = false;
    dropSelectionOutside(m_videoData->currentTime());
    m_videoData->setCurrentTime(double(precisionTime(float(seconds))));
}

void TimeLineView::barAreaScrolled(QPoint origin)
{
    double vx = origin.x();
    const double vy = origin.y();
    m_indexScrollView->scrollContentTo(QPoint(0, int(vy)));
    // The content goes no further than where the playhead meets the end.
    const double end = double(float(double(playDuration()) * m_scaleWidth));
    // With the end at 1000, the indicator at 102 and vx at 950, the sum 1052 is too far, so vx
    // falls back to 898. The correcting scroll reports nothing and does not re-enter this method.
    if (double(currentIndicatorPosition()) + vx > end) {
        vx = std::max(0.0, end - double(currentIndicatorPosition()));
        m_scrollView->scrollContentTo(QPoint(int(std::lround(vx)), int(vy)));
    }
    placeRuler();
    m_manyRailView->scrollToPoint(QPointF(vx, 0));
    if (!m_videoData || !(m_scaleWidth > 0)) return;
    // While the flag is on the playhead keeps its place on screen and the time changes under it.
    m_isManual = true;
    m_videoData->setCurrentTime(std::clamp(timeUnderLine(vx), 0.0, double(playDuration())));
}

void TimeLineView::headerColumnScrolled(QPoint origin)
{
    m_scrollView->scrollContentTo(QPoint(m_scrollView->visibleOrigin().x(), origin.y()));
}

void TimeLineView::liveScrollEnded()
{
    // Cleared before the rounded time is set, so that a resulting time change can align the
    // playhead with it.
    m_isManual = false;
    if (m_videoData) m_videoData->setCurrentTime(double(precisionTime(float(m_videoData->currentTime()))));
}

void TimeLineView::orbitScrollToPoint(QPointF point, ManyRailView *)
{
    // The scroll came from the tracks, so it is not sent back to them.
    m_scrollView->scrollContentTo(QPoint(int(std::lround(point.x())), m_scrollView->visibleOrigin().y()));
    placeRuler();
    if (!m_videoData || !(m_scaleWidth > 0)) return;
    m_isManual = true;
    m_videoData->setCurrentTime(std::clamp(timeUnderLine(point.x()), 0.0, double(playDuration())));
}

void TimeLineView::endAddOrbitContentHeight(double, ManyRailView *) {}
