#pragma once
// Shows a sketch inside its annotation item: the canvas's picture stretched
// over the item's content rectangle. Without a canvas (one that could not
// be made) the source's stored picture shows, read-only. The item hands the
// canvas the mouse itself, through this rectangle.

#include <QtCore/QPointF>
#include <QtCore/QRectF>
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

    QRectF boundingRect() const override { return m_rect; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    AnnotationItemDrawView *m_canvas;
    std::shared_ptr<OVImageSource> m_source;
    QRectF m_rect;
};

} // namespace annotations
