/*
 * Turns a pointer displacement into a new whole-pixel origin, optionally held to one axis first.
 */
#include "app/annotations/box/BoxMove.h"

#include "app/annotations/box/BoxPlacement.h"

#include <cmath>

namespace annotations {

QPointF constrainedDelta(const QPointF &delta, bool shift)
{
    if (!shift)
        return delta;
    if (std::abs(delta.y()) > std::abs(delta.x()))
        return QPointF(0, delta.y());
    return QPointF(delta.x(), 0);
}

std::optional<QPointF> movedOrigin(const QPointF &pressOrigin, const QPointF &delta, double scale)
{
    if (!(scale > 0) || !std::isfinite(scale) || !isFinite(pressOrigin) || !isFinite(delta))
        return std::nullopt;
    // Dividing by the scale turns preview points into project pixels: 5 points at scale 0.5 move
    // the origin by 10.
    const QPointF origin = pressOrigin + delta / scale;
    return QPointF(std::floor(origin.x()), std::floor(origin.y()));
}

} // namespace annotations
