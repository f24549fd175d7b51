#pragma once
// The one conversion between a clip's stored crop rectangle (fractions of
// the picture, origin top-left, y down) and the crop dialog's hole (points
// of the picture shown at `scale`, origin bottom-left, y up, as the mask
// keeps it).

#include <QtCore/QRectF>
#include <QtCore/QSizeF>

namespace tracks {

QRectF holeFromCropRect(const QRectF &cropRect, const QSizeF &pictureSize, double scale);
QRectF cropRectFromHole(const QRectF &hole, const QSizeF &pictureSize, double scale);

} // namespace tracks
