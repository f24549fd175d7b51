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
    prepareGeometryChange();
    m_rect = rect;
}

void CoverView::setPoints(const QPolygonF &points)
{
    m_points = points;
    update();
}

void CoverView::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    QPainterPath cover;
    cover.addRect(m_rect);
    if (!m_points.isEmpty()) {
        QPainterPath outline;
        outline.addPolygon(m_points);
        outline.closeSubpath();
        cover = cover.subtracted(outline);
    }
    painter->fillPath(cover, Qt::black);
}

} // namespace annotations
