/*
 * Paints the sketch canvas's picture into the item and keeps two copies to save work: the picture
 * read from the canvas, and that picture scaled to device pixels. Both are checked against image
 * cache keys at paint time, so no one has to report a new stored picture. The canvas is a plain
 * pointer that this item does not delete, so it must outlive the item's use of it.
 */
#include "app/annotations/content/SketchCanvasItem.h"

#include "app/annotations/content/AnnotationItemDrawView.h"
#include "app/model/sources/OVImageSource.h"

#include <QtGui/QPainter>

#include <cmath>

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
    if (rect == m_rect)
        return;
    prepareGeometryChange();
    m_rect = rect;
    // Resizing the canvas view may change what it shows, so the kept picture is dropped and read
    // again on the next paint.
    m_canvasPicture = QImage();
    if (m_canvas && !rect.isEmpty())
        m_canvas->resize(rect.size().toSize());
}

void SketchCanvasItem::setLive(bool live)
{
    m_live = live;
    // Dropped on both switches: after a stroke, the next paint must read the finished picture, not
    // one kept from before it.
    m_canvasPicture = QImage();
}

QImage SketchCanvasItem::picture()
{
    const QImage stored = m_source ? m_source->image() : QImage();
    if (!m_canvas)
        return stored;
    if (m_live)
        return m_canvas->image();
    if (m_canvasPicture.isNull() || m_readFor != stored.cacheKey()) {
        m_canvasPicture = m_canvas->image();
        // The key belongs to the source's picture, not the canvas's; a different key next time
        // means the sketch was stored again.
        m_readFor = stored.cacheKey();
    }
    return m_canvasPicture;
}

const QImage &SketchCanvasItem::scaled(const QImage &picture, QSize pixels)
{
    if (m_scaled.isNull() || m_scaledFrom != picture.cacheKey() || m_scaled.size() != pixels) {
        m_scaled = picture.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_scaledFrom = picture.cacheKey();
    }
    return m_scaled;
}

void SketchCanvasItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (m_rect.isEmpty())
        return;
    const QImage shown = picture();
    if (shown.isNull())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // Drawn without turning: scaled once to the pixels it covers.
    const QTransform device = painter->deviceTransform();
    // The absolute values allow for a mirrored painter. A rectangle 100 wide at a device scale of
    // 2 covers 200 pixels.
    const QSize pixels = QSizeF(m_rect.width() * std::abs(device.m11()), m_rect.height() * std::abs(device.m22()))
                             .toSize();
    // A turned or sheared painter is left to draw the picture itself, as these pixel sizes would
    // not fit. During a stroke the picture may differ on each paint, so keeping a scaled copy
    // would gain nothing.
    if (device.type() <= QTransform::TxScale && !pixels.isEmpty() && pixels != shown.size() && !m_live) {
        painter->drawImage(m_rect, scaled(shown, pixels));
        return;
    }
    painter->drawImage(m_rect, shown);
}

} // namespace annotations
