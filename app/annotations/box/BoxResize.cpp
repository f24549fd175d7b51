/*
 * Works out a handle drag in two steps. resizedFrameSize turns the drag into a new frame size in
 * preview points, with minimum sizes and an optional aspect lock; resizedBase then converts that
 * size to project pixels and shifts the origin so that the corner named by keptCorner stays put.
 * Both start from values taken at the press, so nothing adds up from one drag event to the next.
 */
#include "app/annotations/box/BoxResize.h"

#include "app/annotations/box/BoxPlacement.h"

#include <algorithm>
#include <cmath>

namespace annotations {

namespace {

constexpr double kMinimum = 24;
constexpr double kMinimumTopRight = 40;

} // namespace

// A Content ratio holds for the frame without its inset, so the inset comes off before the ratio
// is applied and goes back on after. With ratio 2 and an inset of 8, height 116 gives (116 - 16) *
// 2 + 16 = 216; a Frame lock gives 232.
double AspectLock::widthFor(double height) const
{
    return kind == Content ? (height - 2 * kBoxInset) * ratio + 2 * kBoxInset : ratio * height;
}

double AspectLock::heightFor(double width) const
{
    return kind == Content ? (width - 2 * kBoxInset) / ratio + 2 * kBoxInset : width / ratio;
}

QSizeF resizedFrameSize(const QSizeF &start, QPoint scalePoint, const QPointF &boxDelta, const AspectLock &lock)
{
    const double w = start.width();
    const double h = start.height();
    const double dx = boxDelta.x();
    const double dy = boxDelta.y();
    // A zero, negative or non-finite ratio counts as no lock, which also keeps heightFor from
    // dividing by zero.
    const bool locked = lock.kind != AspectLock::None && lock.ratio > 0 && std::isfinite(lock.ratio);
    double nw = w;
    double nh = h;
    switch (scalePoint.x() * 10 + scalePoint.y()) {
    case 11: { // bottom left
        // Dragging the bottom edge up shrinks the box, so dy is capped where the height reaches
        // the minimum. Under a lock the width change follows the height change and dx is ignored.
        const double oy = std::min(dy, h - kMinimum);
        const double ox = locked ? oy * lock.ratio : std::min(dx, w - kMinimum);
        nw = std::max(kMinimum, w - ox);
        nh = std::max(kMinimum, h - oy);
        break;
    }
    case 21: // bottom middle
        nh = std::max(kMinimum, h - std::min(dy, h - kMinimum));
        if (locked)
            nw = lock.widthFor(nh);
        break;
    case 31: // bottom right
        nh = h - std::min(dy, h - kMinimum);
        nw = locked ? lock.widthFor(nh) : std::max(kMinimum, w + dx);
        break;
    case 12: // left middle
        nw = std::max(kMinimum, w - std::min(dx, w - kMinimum));
        if (locked)
            nh = lock.heightFor(nw);
        break;
    case 32: // right middle
        nw = std::max(kMinimum, w + dx);
        if (locked)
            nh = lock.heightFor(nw);
        break;
    case 13: { // top left: Shift changes only the width's limit
        const double limit = locked ? w - kMinimum * lock.ratio : w - kMinimum;
        nw = std::max(kMinimum, w - std::min(dx, limit));
        // Under a Frame lock the height still follows dy freely; a Content lock derives it from
        // the width.
        nh = lock.kind == AspectLock::Content && locked ? lock.heightFor(nw) : h + dy;
        nh = std::max(kMinimum, nh);
        break;
    }
    case 23: // top middle
        nh = std::max(kMinimum, h + dy);
        if (locked)
            nw = lock.widthFor(nh);
        break;
    case 33: // top right
        nw = std::max(kMinimumTopRight, w + dx);
        nh = std::max(kMinimumTopRight, h + dy);
        if (locked)
            nw = lock.widthFor(nh);
        break;
    default:
        break;
    }
    return QSizeF(nw, nh);
}

// With (0, 0) the correction in resizedBase is zero, so the origin stays as it was apart from
// flooring.
QPoint keptCorner(QPoint scalePoint)
{
    if (scalePoint == QPoint(1, 1))
        return QPoint(1, 1);
    if (scalePoint == QPoint(2, 1) || scalePoint == QPoint(3, 1))
        return QPoint(0, 1);
    if (scalePoint == QPoint(1, 2) || scalePoint == QPoint(1, 3))
        return QPoint(1, 0);
    return QPoint(0, 0);
}

std::optional<QRectF> resizedBase(const QRectF &pressBase, QPoint scalePoint, const QSizeF &frameSize,
                                  double scale, double angle)
{
    if (!(scale > 0) || !std::isfinite(scale) || !std::isfinite(angle) || !isFinite(pressBase)
        || !std::isfinite(frameSize.width()) || !std::isfinite(frameSize.height()))
        return std::nullopt;
    const QSizeF size((frameSize.width() - 2 * kBoxInset) / scale, (frameSize.height() - 2 * kBoxInset) / scale);
    // A frame no larger than its two insets has no content left to give the source.
    if (size.width() <= 0 || size.height() <= 0)
        return std::nullopt;
    const QPoint corner = keptCorner(scalePoint);
    const QPointF before(corner.x() * pressBase.width(), corner.y() * pressBase.height());
    const QPointF after(corner.x() * size.width(), corner.y() * size.height());
    // The origin moves by what the kept corner would otherwise shift. A 100 x 50 base at (10, 20)
    // shrunk to 80 x 40 from the bottom left moves by (20, 10) to (30, 30), and its top right
    // stays at (110, 70). The shift runs along the box's axes, hence the turn by the angle.
    const QPointF origin = pressBase.topLeft() + turnedClockwise(before - after, angle);
    return QRectF(std::floor(origin.x()), std::floor(origin.y()), size.width(), size.height());
}

} // namespace annotations
