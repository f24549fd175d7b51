#include "app/annotations/box/BoxPlacement.h"

#include "platform/foundation/YUpCoordinates.h"

#include <cmath>
#include <numbers>

namespace annotations {

QRectF placedFrame(const QRectF &base, double scale, const QRectF &canvas)
{
    return QRectF(base.x() * scale + canvas.x() - kBoxInset, base.y() * scale + canvas.y() - kBoxInset,
                  base.width() * scale + 2 * kBoxInset, base.height() * scale + 2 * kBoxInset);
}

double displayAngle(double stored)
{
    return stored - std::trunc(stored) < 0.01 ? stored + 0.01 : stored;
}

QPointF boxPivot(const QPointF &anchor)
{
    return anchor + QPointF(kBoxInset, kBoxInset);
}

QPointF turnedClockwise(const QPointF &vector, double angle)
{
    const double r = angle * std::numbers::pi / 180.0;
    const double c = std::cos(r);
    const double s = std::sin(r);
    return QPointF(vector.x() * c + vector.y() * s, -vector.x() * s + vector.y() * c);
}

QPointF toBoxVector(const QPointF &layerVector, double angle)
{
    return turnedClockwise(layerVector, -angle);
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
