/*
 * Runs the drag that reorders row headers, from tagIndexWillMove through tagIndexMoving to
 * tagIndexMoveEnd. The start sorts the headers by row and picks the one under the pointer; each
 * move then goes to changeIndexWithPoint, either directly or through the auto-scroll timer near
 * the visible edges. That method places the header, works out its new row and tells the delegate.
 * Points arrive in Qt's y-down coordinates, while the row arithmetic is y up. The sorted list
 * holds plain pointers, so the headers must outlive the drag.
 */
#include "app/timeline/view/IndexScrollDocumentView.h"

#include "app/timeline/scale/LayerReorder.h"
#include "app/timeline/view/IndexScrollDocumentViewDelegate.h"
#include "app/timeline/view/TagIndexView.h"
#include "app/timeline/view/TimelineScrollArea.h"

#include <QtCore/QTimer>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDimmed = 0.7;

} // namespace

IndexScrollDocumentView::IndexScrollDocumentView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("indexDocumentView"));
}

std::vector<TagIndexView *> IndexScrollDocumentView::headers() const
{
    const QList<TagIndexView *> found = findChildren<TagIndexView *>(Qt::FindDirectChildrenOnly);
    return {found.begin(), found.end()};
}

double IndexScrollDocumentView::midLine(const TagIndexView *header) const
{
    // Half a row pitch below the header's top edge, in y up: in a document 200 high, a header at y
    // 50 with pitch 34 gives 150 - 17 = 133. The pitch is set when a drag picks its header, so the
    // result means something only from then on.
    return yUp(header->y()) - m_itemHeight / 2;
}

void IndexScrollDocumentView::tagIndexWillMove(TagIndexView *header, QPointF point)
{
    Q_UNUSED(header);
    // A second start during a drag is ignored, as it would sort the headers while one of them is
    // out of its row.
    if (m_current) return;
    m_orderSubviews = headers();
    // The largest y is the lowest on screen, so the list's index is the row counted from 0 at the
    // bottom, as the delegate expects.
    std::sort(m_orderSubviews.begin(), m_orderSubviews.end(),
              [](const TagIndexView *a, const TagIndexView *b) { return a->y() > b->y(); });
    for (TagIndexView *each : m_orderSubviews) each->setAlphaValue(kDimmed);
    for (size_t i = 0; i < m_orderSubviews.size(); ++i) {
        TagIndexView *each = m_orderSubviews[i];
        // If no header contains the point, m_current stays null, moves are ignored, and the
        // headers stay dimmed until endMove restores them.
        if (!each->geometry().contains(point.toPoint())) continue;
        m_current = each;
        // The row pitch is the header's height plus a gap of 5.
        m_itemHeight = each->height() + 5;
        each->move(each->x(), int(point.y() - each->height() / 2.0));
        each->raise();
        each->setAlphaValue(1);
        m_currentIndex = int(i);
        break;
    }
    if (m_current && m_delegate) m_delegate->willMoveTag(m_currentIndex, m_current);
}

void IndexScrollDocumentView::tagIndexMoving(TagIndexView *, QPointF point)
{
    if (!m_current) return;
    const double y = yUp(point.y());
    // Without a scroll area the whole document counts as visible.
    const QPoint origin = m_scrollView ? m_scrollView->visibleOrigin() : QPoint();
    const double visibleHeight = m_scrollView ? m_scrollView->viewport()->height() : height();
    const double visibleTop = yUp(origin.y());
    const double visibleBottom = visibleTop - visibleHeight;
    // Scrolling starts a third of a row before the edge: with pitch 60 and the visible top at 500,
    // a pointer above 480 triggers it.
    if (y + m_itemHeight / 3 > visibleTop || y - m_itemHeight / 3 < visibleBottom) {
        // While the timer runs, moves inside the edge zone are dropped, because the timer advances
        // the header itself from the position saved at its start.
        if (m_timer) return;
        m_currentY = y;
        m_contentOffsetY = origin.y();
        m_scrollsUp = y + m_itemHeight / 3 > visibleTop;
        m_timer = new QTimer(this);
        m_timer->setInterval(kAutoScrollIntervalMs);
        connect(m_timer, &QTimer::timeout, this, &IndexScrollDocumentView::autoScroll);
        m_timer->start();
        return;
    }
    // Back inside the visible area the timer ends and the header follows the pointer again.
    stopTimer();
    changeIndexWithPoint(y);
}

void IndexScrollDocumentView::autoScroll()
{
    if (!m_current || !m_scrollView) {
        stopTimer();
        return;
    }
    // The offset is kept unrounded, so quarter rows add up exactly.
    const double step = m_itemHeight / 4;
    const int limit = m_scrollView->verticalScrollBar()->maximum();
    if (m_scrollsUp) {
        m_currentY += step;
        // Offset 0 is the top of the document, so scrolling up lowers the offset and stops there;
        // scrolling down stops at the scroll bar's maximum or when the header's position reaches
        // 0.
        if (!(m_contentOffsetY > 0)) {
            stopTimer();
            return;
        }
        m_contentOffsetY = std::max(0.0, m_contentOffsetY - step);
    } else {
        m_currentY -= step;
        if (!(m_currentY > 0) || !(m_contentOffsetY < limit)) {
            stopTimer();
            return;
        }
        m_contentOffsetY = std::min(double(limit), m_contentOffsetY + step);
    }
    m_scrollView->scrollContentTo(QPoint(m_scrollView->visibleOrigin().x(), int(std::lround(m_contentOffsetY))));
    changeIndexWithPoint(m_currentY);
}

void IndexScrollDocumentView::changeIndexWithPoint(double y)
{
    if (!m_current) return;
    y = std::max(y, m_itemHeight / 4);
    // Together the limits keep the centre between a quarter row above the bottom and half a row
    // below the top: height 300 and pitch 40 allow 10 to 280. Where the two conflict, the upper
    // limit wins because it is applied last.
    y = std::min(y, height() - m_itemHeight / 2);
    m_current->move(m_current->x(), int(height() - y - m_current->height() / 2.0));
    if (m_delegate) m_delegate->movingToPoint(m_current, m_scrollView ? m_scrollView->visibleOrigin().y() : 0);
    std::vector<double> mids;
    mids.reserve(m_orderSubviews.size());
    // The mid lines are read after the dragged header has moved and include its own, so their
    // indexes match m_orderSubviews.
    for (const TagIndexView *each : m_orderSubviews) mids.push_back(midLine(each));
    const int old = m_currentIndex;
    const int target = timeline::reorderTarget(mids, old, y);
    if (target == old) return;
    m_orderSubviews.erase(m_orderSubviews.begin() + old);
    // The target is an index into the list after the removal: moving row 0 of A, B, C to 2 leaves
    // B, C and then appends A.
    m_orderSubviews.insert(m_orderSubviews.begin() + target, m_current);
    m_currentIndex = target;
    if (m_delegate) m_delegate->moveOriginIndex(old, target);
}

void IndexScrollDocumentView::stopTimer()
{
    delete m_timer;
    // A null m_timer also means that no auto-scroll is running, which tagIndexMoving relies on.
    m_timer = nullptr;
}

void IndexScrollDocumentView::tagIndexMoveEnd(TagIndexView *)
{
    endMove();
}

void IndexScrollDocumentView::endMove()
{
    stopTimer();
    for (size_t i = 0; i < m_orderSubviews.size(); ++i) {
        // Header indexes count from 1 and rows from 0, which is why tagIndexSelected subtracts 1.
        m_orderSubviews[i]->setIndex(int(i) + 1);
        m_orderSubviews[i]->setAlphaValue(1);
    }
    TagIndexView *dragged = m_current;
    const int row = m_currentIndex;
    // The drag state is cleared before the delegate is told, so a delegate that asks for the
    // current header or starts another drag finds none in progress.
    m_current = nullptr;
    m_orderSubviews.clear();
    if (dragged && m_delegate) m_delegate->moveEndToIndex(row);
}

void IndexScrollDocumentView::tagIndexSelected(TagIndexView *header)
{
    // Selecting a header clears the others; deselecting one leaves them alone.
    if (header->isSelected())
        for (TagIndexView *other : headers())
            if (other != header) other->setSelected(false);
    if (m_delegate) m_delegate->tagIndexSelected(header->isSelected(), header->index() - 1);
}
