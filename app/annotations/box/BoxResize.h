#pragma once
// Resizing a box by one of its handles, computed afresh from the press on
// every drag event, and the source rectangle it gives. Sizes are frame sizes
// in preview points (content + 16); the rectangle is in project pixels, y up.

#include <QtCore/QPoint>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>

#include <optional>

namespace annotations {

// What keeps the aspect ratio while resizing.
struct AspectLock {
    enum Kind { None, Frame, Content };
    Kind kind = None;
    double ratio = 1; // width / height of the frame (Frame) or content (Content)

    double widthFor(double height) const;
    double heightFor(double width) const;
};

// The frame size after dragging handle `scalePoint` ((column + 1, row + 1))
// by `boxDelta` (the pointer's displacement since the press along the box's
// own axes, y up) from the frame size `start`.
QSizeF resizedFrameSize(const QSizeF &start, QPoint scalePoint, const QPointF &boxDelta, const AspectLock &lock);

// The corner a handle keeps in place, as (0 or 1, 0 or 1) from the bottom
// left: the top right for the bottom left; the top left for the bottom
// middle and bottom right; the bottom right for the left middle and top
// left; the bottom left otherwise.
QPoint keptCorner(QPoint scalePoint);

// The source rectangle after the resize: the size from the frame size, the
// origin moved so that the kept corner stays where it was on screen with the
// box turned clockwise by `angle`, floored. None when the values cannot give
// one (scale not positive, non-finite or empty input).
std::optional<QRectF> resizedBase(const QRectF &pressBase, QPoint scalePoint, const QSizeF &frameSize,
                                  double scale, double angle);

} // namespace annotations
