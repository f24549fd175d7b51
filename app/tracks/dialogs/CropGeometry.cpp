/*
 * Scales and flips rectangles between the two crop coordinate systems; each function undoes the
 * other for the same non-zero size and scale.
 */
#include "app/tracks/dialogs/CropGeometry.h"

namespace tracks {

QRectF holeFromCropRect(const QRectF &cropRect, const QSizeF &pictureSize, double scale)
{
    const double w = pictureSize.width();
    const double h = pictureSize.height();
    // With h 200, scale 0.5, y 0.1 and height 0.3, the hole's bottom is (200 - 80) * 0.5 = 60 and
    // its height 30.
    return QRectF(cropRect.x() * w * scale, (h - (cropRect.y() + cropRect.height()) * h) * scale,
                  cropRect.width() * w * scale, cropRect.height() * h * scale);
}

QRectF cropRectFromHole(const QRectF &hole, const QSizeF &pictureSize, double scale)
{
    const double w = pictureSize.width();
    const double h = pictureSize.height();
    const double px = hole.x() / scale;
    const double py = hole.y() / scale;
    const double pw = hole.width() / scale;
    const double ph = hole.height() / scale;
    return QRectF(px / w, (h - (py + ph)) / h, pw / w, ph / h);
}

} // namespace tracks
