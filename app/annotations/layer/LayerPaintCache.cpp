/*
 * Keeps a picture of the layer current and copies the exposed parts out of it. Each paint() first
 * runs refresh(), which redraws the marked regions, or everything after invalidate(), a new size
 * or a new pixel ratio.
 */
#include "app/annotations/layer/LayerPaintCache.h"

#include <QtGui/QPainter>

namespace annotations {

void LayerPaintCache::refresh(QSize size, qreal pixelRatio, const Draw &draw)
{
    // Rounded to whole pixels: 101 x 51 at ratio 1.5 gives 152 x 77.
    const QSize pixels = (QSizeF(size) * pixelRatio).toSize();
    if (m_picture.size() != pixels || m_picture.devicePixelRatio() != pixelRatio) {
        m_picture = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_picture.setDevicePixelRatio(pixelRatio);
        m_whole = true;
    }
    const QRect all(QPoint(0, 0), size);
    const QRegion stale = m_whole ? QRegion(all) : (m_stale & all);
    // The marks are cleared before drawing, so anything marked while `draw` runs is kept for the
    // next paint.
    m_whole = false;
    m_stale = QRegion();
    if (stale.isEmpty() || m_picture.isNull())
        return;
    QPainter painter(&m_picture);
    painter.setClipRegion(stale);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Source mode replaces the old pixels with transparency, where SourceOver would leave them;
    // the clip keeps this bounding rectangle within the stale region.
    painter.fillRect(stale.boundingRect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    draw(painter, stale);
}

void LayerPaintCache::paint(QPainter &painter, const QRegion &exposed, QSize size, qreal pixelRatio, const Draw &draw)
{
    refresh(size, pixelRatio, draw);
    if (m_picture.isNull())
        return;
    for (const QRect &rect : exposed) {
        // The source rectangle is in image pixels: at ratio 2, logical x 10 reads from pixel 20.
        const QRectF pixels(QPointF(rect.topLeft()) * pixelRatio, QSizeF(rect.size()) * pixelRatio);
        painter.drawImage(QRectF(rect), m_picture, pixels);
    }
}

} // namespace annotations
