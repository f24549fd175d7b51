/*
 * Draws a picture fitted into the item's rectangle. The owner sets the rectangle and the picture
 * separately, in either order, and each setter does nothing when its value is unchanged;
 * pictureRect combines the two when painting.
 */
#include "app/annotations/content/AnnotationItemImageView.h"

#include <QtGui/QPainter>

namespace annotations {

AnnotationItemImageView::AnnotationItemImageView(std::shared_ptr<OVSource> source, QGraphicsItem *parent)
    : QGraphicsItem(parent)
    , m_source(std::move(source))
{
    // Presses go through to the box.
    setAcceptedMouseButtons(Qt::NoButton);
}

void AnnotationItemImageView::setImage(const QImage &image)
{
    // The same picture again (a still picture, a GIF frame held) repaints nothing.
    if (image.cacheKey() == m_image.cacheKey())
        return;
    m_image = image;
    update();
}

void AnnotationItemImageView::setRect(const QRectF &rect)
{
    if (rect == m_rect)
        return;
    // Must come before the new value, because boundingRect returns m_rect and the scene needs the
    // old bounds to update its index.
    prepareGeometryChange();
    m_rect = rect;
}

QRectF AnnotationItemImageView::pictureRect() const
{
    if (m_image.isNull() || m_rect.isEmpty())
        return {};
    QSizeF size = m_image.size();
    // A 400 x 200 picture in a 100 x 100 rectangle becomes 100 x 50 and, once centred, starts 25
    // down.
    size.scale(m_rect.size(), Qt::KeepAspectRatio);
    QRectF placed(QPointF(0, 0), size);
    placed.moveCenter(m_rect.center());
    return placed;
}

void AnnotationItemImageView::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QRectF target = pictureRect();
    if (target.isEmpty())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, m_image);
}

} // namespace annotations
