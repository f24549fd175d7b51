#pragma once
// Moving a box: the pointer's displacement since the press (preview points,
// y up) added to the source's position at the press, in project pixels.

#include <QtCore/QPointF>

#include <optional>

namespace annotations {

// With Shift only the larger component counts (a tie keeps the horizontal).
QPointF constrainedDelta(const QPointF &delta, bool shift);

// The new floored origin; none when scale is not positive or a value is not
// finite.
std::optional<QPointF> movedOrigin(const QPointF &pressOrigin, const QPointF &delta, double scale);

} // namespace annotations
