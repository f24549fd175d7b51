#pragma once
// The one conversion between stored geometry (origin at the bottom left,
// y up) and Qt's widget and scene coordinates (origin at the top left,
// y down) inside a parent `height` tall. The mapping is its own inverse,
// so the same call converts either way.

#include <QtCore/QPointF>
#include <QtCore/QRectF>

namespace platform {

QRectF flippedRect(const QRectF &rect, double height);
QPointF flippedPoint(const QPointF &point, double height);

} // namespace platform
