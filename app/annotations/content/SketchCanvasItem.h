#pragma once
// Shows a sketch inside its annotation item: the canvas's picture stretched
// over the item's content rectangle. Without a canvas (one that could not
// be made) the source's stored picture shows, read-only. The item hands the
// canvas the mouse itself, through this rectangle.
//
// Reading the canvas back is costly, so its picture is kept until the
// sketch's stored picture changes (every stroke and undo stores it), the
// rectangle changes, or a stroke is under way (setLive); the picture scaled
// to the pixels it covers is kept per size as well.

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtGui/QImage>
#include <QtWidgets/QGraphicsItem>

#include <memory>

class OVImageSource;

namespace annotations {

class AnnotationItemDrawView;

class SketchCanvasItem : public QGraphicsItem {
public:
    SketchCanvasItem(AnnotationItemDrawView *canvas, std::shared_ptr<OVImageSource> source, QGraphicsItem *parent);

    // Also sizes the canvas view to the rectangle.
    void setRect(const QRectF &rect);
    QRectF rect() const { return m_rect; }
    // A point of the item in the canvas's view coordinates.
    QPointF canvasPoint(const QPointF &itemPoint) const { return itemPoint - m_rect.topLeft(); }
    // While a stroke is drawn the canvas is read on every paint.
    void setLive(bool live);

    QRectF boundingRect() const override { return m_rect; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    // The picture shown: the canvas's (kept, see above) or the source's.
    QImage picture();
    // `picture` scaled to `pixels`, kept for the next paint.
    const QImage &scaled(const QImage &picture, QSize pixels);

    AnnotationItemDrawView *m_canvas;
    std::shared_ptr<OVImageSource> m_source;
    QRectF m_rect;
    bool m_live = false;
    QImage m_canvasPicture;
    // The stored picture the canvas picture was read for.
    qint64 m_readFor = 0;
    QImage m_scaled;
    qint64 m_scaledFrom = 0;
};

} // namespace annotations
