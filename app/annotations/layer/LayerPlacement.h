#pragma once
// Where the annotation layer puts what it adds, as a base frame in project
// pixels (y up, origin at the picture's bottom left), from a point in the
// layer's own y-down coordinates. `canvas` is the picture's rectangle in
// the layer (y-down), `scale` the preview points per project pixel.
// Plain functions.

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>

#include <optional>

namespace annotations {

// A picture or sticker added by the user covers this many preview points
// each way.
inline constexpr double kAddedPictureSide = 100;

// The picture's box centred on `point`, or on the layer's centre when there
// is no point.
QRectF addedPictureFrame(std::optional<QPointF> point, const QRectF &canvas, const QSizeF &layerSize, double scale);
// A text of `textSize` preview points whose top-left corner lies at `point`.
QRectF addedTextFrame(const QPointF &point, const QSizeF &textSize, const QRectF &canvas, double scale);
// A sketch covers the whole picture.
QRectF addedSketchFrame(const QRectF &canvas, double scale);

} // namespace annotations
