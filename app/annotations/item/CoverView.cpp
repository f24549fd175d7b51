/*
 * Paints a black shape that is built lazily: a changed rectangle or outline drops the stored path,
 * and the next paint makes it anew.
 */
#include "app/annotations/item/CoverView.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace annotations {

CoverView::CoverView(QGraphicsItem *parent)
    : QGraphicsItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
}

void CoverView::setRect(const QRectF &rect)
{
    if (rect == m_rect)
        return;
    // Has to come before m_rect changes, as the scene still needs the old bounds; it also
    // schedules the repaint.
    prepareGeometryChange();
    m_rect = rect;
    m_cover.reset();
}

void CoverView::setPoints(const QPolygonF &points)
{
    if (points == m_points)
        return;
    m_points = points;
    m_cover.reset();
    // The outline does not affect boundingRect(), so a plain repaint is enough.
    update();
}

const QPainterPath &CoverView::cover() const
{
    if (!m_cover) {
        QPainterPath cover;
        cover.addRect(m_rect);
        if (!m_points.isEmpty()) {
            QPainterPath outline;
            outline.addPolygon(m_points);
            outline.closeSubpath();
            cover = cover.subtracted(outline);
        }
        m_cover = cover;
    }
    return *m_cover;
}

void CoverView::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->fillPath(cover(), Qt::black);
}

} // namespace annotations
