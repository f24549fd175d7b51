#pragma once
// Where a box lies on the annotation layer. Every value is y-up (origin at
// the layer's bottom left), the way the project stores it; toQt is the one
// conversion to the scene's y-down coordinates. The turn helpers are in
// app/annotations/text/BoxTurn.h, shared with the export.

#include "app/annotations/text/BoxTurn.h"

#include <QtCore/QPointF>
#include <QtCore/QRectF>

namespace annotations {

// The frame of a box whose source occupies `base` (project pixels, before
// rotation) at project scale `scale` on the canvas frame `canvas`.
QRectF placedFrame(const QRectF &base, double scale, const QRectF &canvas);

// A y-up rectangle or point of a layer `layerHeight` tall in the scene's
// y-down coordinates, and back (the conversion is its own inverse).
QRectF toQt(const QRectF &upRect, double layerHeight);
QPointF toQt(const QPointF &upPoint, double layerHeight);

bool isFinite(const QRectF &rect);
bool isFinite(const QPointF &point);

} // namespace annotations
