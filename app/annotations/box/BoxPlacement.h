#pragma once
// Where a box lies on the annotation layer. Every value is y-up (origin at
// the layer's bottom left), the way the project stores it; toQt is the one
// conversion to the scene's y-down coordinates.

#include <QtCore/QPointF>
#include <QtCore/QRectF>

namespace annotations {

// The content sits this far inside the box's frame on every side.
inline constexpr double kBoxInset = 8;

// The frame of a box whose source occupies `base` (project pixels, before
// rotation) at project scale `scale` on the canvas frame `canvas`.
QRectF placedFrame(const QRectF &base, double scale, const QRectF &canvas);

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

// A y-up rectangle or point of a layer `layerHeight` tall in the scene's
// y-down coordinates, and back (the conversion is its own inverse).
QRectF toQt(const QRectF &upRect, double layerHeight);
QPointF toQt(const QPointF &upPoint, double layerHeight);

bool isFinite(const QRectF &rect);
bool isFinite(const QPointF &point);

} // namespace annotations
