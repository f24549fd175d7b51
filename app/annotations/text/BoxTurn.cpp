/*
 * Shares the angle and vector arithmetic of a turned box.
 */
#include "app/annotations/text/BoxTurn.h"

#include <cmath>
#include <numbers>

namespace annotations {

double displayAngle(double stored)
{
    // Negative angles always pass this test, as their difference is zero or less: 30 gives 30.01,
    // -30.5 gives -30.49, 30.5 stays.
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
    // The opposite turn brings the vector into the box's axes.
    return turnedClockwise(layerVector, -angle);
}

} // namespace annotations
