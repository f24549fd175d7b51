/*
 * Turns a frame's size, fill mode and rotation mode into a quad, and works out which view pixels
 * that quad covers, with no state of its own. imageVertices gives the fitted quad and scal reduces
 * it to two fractions. These go with zoom and centre into frameEdges, which frameRect, framePixels
 * and framePixelsInside share, so the three agree on where the frame lies.
 */
#include "app/render/gpu/PixovaViewGeometry.h"

#include <algorithm>
#include <cmath>

std::optional<PixovaViewGeometry::Quad> PixovaViewGeometry::textureCoordinatesForRotation(int mode)
{
    static const Quad kModes[8] = {
        {0, 1, 1, 1, 0, 0, 1, 0}, {0, 0, 0, 1, 1, 0, 1, 1}, {1, 1, 1, 0, 0, 1, 0, 0}, {0, 0, 1, 0, 0, 1, 1, 1},
        {1, 1, 0, 1, 1, 0, 0, 0}, {1, 0, 1, 1, 0, 0, 0, 1}, {1, 1, 1, 0, 0, 1, 0, 0}, {1, 0, 0, 0, 1, 1, 0, 1},
    };
    if (mode < 0 || mode > 7) return std::nullopt;
    return kModes[mode];
}

int PixovaViewGeometry::rotateImage(int mode) { return mode == 0 || mode == 3 || mode == 4 || mode == 7 ? 1 : 0; }

QSizeF PixovaViewGeometry::rotatedSize(QSizeF size, int mode)
{
    // A 1920x1080 frame under mode 1 counts as 1080x1920 from here on.
    return mode == 1 || mode == 2 || mode == 5 ? size.transposed() : size;
}

PixovaViewGeometry::Quad PixovaViewGeometry::imageVertices(QSizeF viewPixels, QSizeF inputSize, QSizeF sourceSize,
                                                         int fillMode, const Quad &previous)
{
    if (inputSize.width() < 1 || inputSize.height() < 1) return previous;
    if (sourceSize.width() >= 1 && sourceSize.height() >= 1) inputSize = sourceSize;
    const double viewWidth = viewPixels.width();
    const double viewHeight = viewPixels.height();
    // For a 1920x1080 frame in a 1000x1000 view the inset is 1000x562.5. Fit then gives w = 1 and
    // h = 0.5625, while fill gives w = 1000 / 562.5, about 1.78, and h = 1.
    QSizeF inset = inputSize.scaled(viewPixels, Qt::KeepAspectRatio);
    // A frame so narrow that its inset is under a pixel wide is treated as covering the view, so
    // fit and fill both give 1 by 1 instead of a huge fill factor.
    if (inset.width() < 1) inset = viewPixels;
    double w = 1;
    double h = 1;
    if (fillMode == 1) {
        w = inset.width() / viewWidth;
        h = inset.height() / viewHeight;
    } else if (fillMode == 2) {
        w = viewHeight / inset.height();
        h = viewWidth / inset.width();
    }
    const auto fw = float(w);
    const auto fh = float(h);
    return {-fw, -fh, fw, -fh, -fw, fh, fw, fh};
}

QSizeF PixovaViewGeometry::scal(const Quad &vertices)
{
    // The quad runs from -w to w, so half of its bottom edge is w and half of its left edge is h.
    // The absolute value drops any mirroring.
    return {std::abs(vertices[2] - vertices[0]) / 2.0, std::abs(vertices[5] - vertices[1]) / 2.0};
}

namespace {

// The frame's edges as the shaders place it, in GL window coordinates.
struct FrameEdges {
    double left, right, bottom, top;
};

std::optional<FrameEdges> frameEdges(QSize viewPixels, QSizeF scal, QPointF scalAspect, QPointF centerAspect,
                                     int rotateImage)
{
    // As the shaders do: s2 = (scal.w * zoom.y, scal.h * zoom.x), s = s2 or
    // s2 turned; the frame spans x in [c.x, c.x + s.y], y in [-c.y, s.x - c.y].
    QSizeF s(scal.width() * scalAspect.y(), scal.height() * scalAspect.x());
    // With rotateImage 1, scal (0.5, 1), zoom (1, 1) and centerAspect (0.25, 0) in a 1000x400
    // view, s turns from (0.5, 1) into (1, 0.5), and the frame spans x 250 to 750 and y 0 to 400.
    if (rotateImage == 1) s.transpose();
    const FrameEdges edges{centerAspect.x() * viewPixels.width(), (centerAspect.x() + s.height()) * viewPixels.width(),
                           -centerAspect.y() * viewPixels.height(), (s.width() - centerAspect.y()) * viewPixels.height()};
    // A NaN would pass through the later clamp unchanged, and converting it to int is undefined,
    // so such numbers end here.
    for (const double value : {edges.left, edges.right, edges.bottom, edges.top})
        if (!std::isfinite(value)) return std::nullopt;
    return edges;
}

// The pixel edges the frame covers, widened by the margin, not cut to the
// view (whole numbers kept as doubles: they may lie far outside any int).
FrameEdges widenedPixels(const FrameEdges &edges)
{
    const double margin = PixovaViewGeometry::kFrameMargin;
    // A negative zoom swaps opposite edges, hence min and max. Edges at 10.4 and 20.2 become 9 and
    // 22: rounded outwards to 10 and 21, then moved by the margin.
    return {std::floor(std::min(edges.left, edges.right)) - margin, std::ceil(std::max(edges.left, edges.right)) + margin,
            std::floor(std::min(edges.bottom, edges.top)) - margin, std::ceil(std::max(edges.bottom, edges.top)) + margin};
}

} // namespace

std::optional<QRectF> PixovaViewGeometry::frameRect(QSize viewPixels, QSizeF scal, QPointF scalAspect,
                                                    QPointF centerAspect, int rotateImage)
{
    const std::optional<FrameEdges> edges = frameEdges(viewPixels, scal, scalAspect, centerAspect, rotateImage);
    if (!edges) return std::nullopt;
    return QRectF(QPointF(edges->left, edges->bottom), QPointF(edges->right, edges->top)).normalized();
}

std::optional<QRect> PixovaViewGeometry::framePixels(QSize viewPixels, QSizeF scal, QPointF scalAspect,
                                                     QPointF centerAspect, int rotateImage)
{
    const std::optional<FrameEdges> edges = frameEdges(viewPixels, scal, scalAspect, centerAspect, rotateImage);
    if (!edges) return std::nullopt;
    const FrameEdges widened = widenedPixels(*edges);
    // The clamp comes before the conversion to int, which is undefined for values out of range.
    // The view's sides must not be negative, as std::clamp needs its bounds in order.
    const auto clampX = [&](double x) { return int(std::clamp(x, 0.0, double(viewPixels.width()))); };
    const auto clampY = [&](double y) { return int(std::clamp(y, 0.0, double(viewPixels.height()))); };
    const int x0 = clampX(widened.left);
    const int x1 = clampX(widened.right);
    const int y0 = clampY(widened.bottom);
    const int y1 = clampY(widened.top);
    // A frame wholly to one side of the view has both edges clamped to the same bound, which gives
    // an empty rectangle, not none.
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

bool PixovaViewGeometry::framePixelsInside(QSize viewPixels, QSizeF scal, QPointF scalAspect, QPointF centerAspect,
                                           int rotateImage)
{
    const std::optional<FrameEdges> edges = frameEdges(viewPixels, scal, scalAspect, centerAspect, rotateImage);
    if (!edges) return false;
    const FrameEdges widened = widenedPixels(*edges);
    // The margin counts too: a frame that fills a 1000 pixel wide view exactly widens to -1 and
    // 1001, so the answer is false.
    return widened.left >= 0 && widened.right <= viewPixels.width() && widened.bottom >= 0 &&
           widened.top <= viewPixels.height();
}
