#include "app/annotations/layer/LayerPlacement.h"

#include "app/annotations/box/BoxPlacement.h"

namespace annotations {

namespace {

// A y-down rectangle of the layer as project pixels relative to the canvas.
QRectF toBase(const QRectF &layerRect, const QRectF &canvas, double scale)
{
    const double s = scale > 0 ? scale : 1.0;
    // Relative to the canvas, the canvas's bottom edge being y 0.
    const QRectF up = toQt(layerRect.translated(-canvas.left(), -canvas.top()), canvas.height());
    return QRectF(up.topLeft() / s, up.size() / s);
}

} // namespace

QRectF addedPictureFrame(std::optional<QPointF> point, const QRectF &canvas, const QSizeF &layerSize, double scale)
{
    const QPointF centre = point ? *point : QPointF(layerSize.width() / 2, layerSize.height() / 2);
    const QSizeF side(kAddedPictureSide, kAddedPictureSide);
    return toBase(QRectF(centre - QPointF(side.width() / 2, side.height() / 2), side), canvas, scale);
}

QRectF addedTextFrame(const QPointF &point, const QSizeF &textSize, const QRectF &canvas, double scale)
{
    return toBase(QRectF(point, textSize), canvas, scale);
}

QRectF addedSketchFrame(const QRectF &canvas, double scale)
{
    return toBase(canvas, canvas, scale);
}

} // namespace annotations
