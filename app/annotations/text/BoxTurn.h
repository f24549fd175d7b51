#pragma once
// How a box on the annotation layer turns: the angle drawn for a stored
// angle and vectors turned with the box. Plain functions on stored y-up
// values; the layer's boxes and the export share them.

#include <QtCore/QPointF>

namespace annotations {

// The content sits this far inside the box's frame on every side.
inline constexpr double kBoxInset = 8;

// The angle drawn for the stored angle: whole and negative angles are
// nudged by 0.01 degrees.
double displayAngle(double stored);

// The pivot of the turn in the box's own coordinates.
QPointF boxPivot(const QPointF &anchor);

// A layer vector expressed along the axes of a box turned clockwise by
// `angle` degrees.
QPointF toBoxVector(const QPointF &layerVector, double angle);
// A vector turned clockwise by `angle` degrees (y-up).
QPointF turnedClockwise(const QPointF &vector, double angle);

} // namespace annotations
