/*
 * Places a source rectangle on the canvas with a margin around its content, and flips y-up values
 * for the scene.
 */
#include "app/annotations/box/BoxPlacement.h"

#include "platform/foundation/YUpCoordinates.h"

#include <cmath>

namespace annotations {

QRectF placedFrame(const QRectF &base, double scale, const QRectF &canvas)
{
    // The inset is added on both sides: with an inset of 8, x 100 and width 200 at scale 0.5 on a
    // canvas at x 20 give x 62 and width 116.
    return QRectF(base.x() * scale + canvas.x() - kBoxInset, base.y() * scale + canvas.y() - kBoxInset,
                  base.width() * scale + 2 * kBoxInset, base.height() * scale + 2 * kBoxInset);
}

QRectF toQt(const QRectF &upRect, double layerHeight) { return platform::flippedRect(upRect, layerHeight); }

QPointF toQt(const QPointF &upPoint, double layerHeight) { return platform::flippedPoint(upPoint, layerHeight); }

bool isFinite(const QRectF &rect)
{
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width())
        && std::isfinite(rect.height());
}

bool isFinite(const QPointF &point)
{
    return std::isfinite(point.x()) && std::isfinite(point.y());
}

} // namespace annotations
