#include "app/annotations/content/SketchCanvasItem.h"

#include "app/annotations/content/AnnotationItemDrawView.h"
#include "app/model/sources/OVImageSource.h"

#include <QtGui/QPainter>

namespace annotations {

SketchCanvasItem::SketchCanvasItem(AnnotationItemDrawView *canvas, std::shared_ptr<OVImageSource> source,
                                   QGraphicsItem *parent)
    : QGraphicsItem(parent)
    , m_canvas(canvas)
    , m_source(std::move(source))
{
    setAcceptedMouseButtons(Qt::NoButton);
}

void SketchCanvasItem::setRect(const QRectF &rect)
{
    prepareGeometryChange();
    m_rect = rect;
    if (m_canvas && !rect.isEmpty())
        m_canvas->resize(rect.size().toSize());
}

void SketchCanvasItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (m_rect.isEmpty())
        return;
    const QImage picture = m_canvas ? m_canvas->image() : (m_source ? m_source->image() : QImage());
    if (picture.isNull())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(m_rect, picture);
}

} // namespace annotations
