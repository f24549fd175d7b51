/*
 * Collects a stroke's points in recognition units and, when the stroke ends, has them recognised
 * and the result drawn by the canvas. Input is divided by the scale on the way in, and
 * outlineForShape multiplies by the same scale on the way out, so changing the scale in mid-stroke
 * would mix two coordinate spaces. The shape mask is checked where the outline is built: a masked
 * shape gets an empty outline, and dabsForShape then yields no dabs.
 */
#include "strokara/recognize/CanvasRecognition.h"

#include "strokara/recognize/LineProcess.h"
#include "strokara/recognize/ShapeDrawingTarget.h"
#include "strokara/recognize/Unitily.h"

#include <cmath>

namespace strokara {

void CanvasRecognition::setRecogPointScale(float scale)
{
    // Keeps the old scale on zero, negative, infinite or NaN input, because appendPoint divides by
    // it.
    if (std::isfinite(scale) && scale > 0.0f)
        m_scale = scale;
}

void CanvasRecognition::appendPoint(QPointF canvasPoint)
{
    const float x = static_cast<float>(canvasPoint.x() / m_scale);
    const float y = static_cast<float>(canvasPoint.y() / m_scale);
    m_points.append(QVariant::fromValue(QPointF(std::nearbyint(x), std::nearbyint(y))));
}

bool CanvasRecognition::finishStroke(ShapeDrawingTarget &canvas)
{
    // Five points are the fewest that go to recognition; a tap or a very short stroke ends here
    // with false.
    if (!m_enabled || m_points.size() <= 4)
        return false;
    // The semaphore holds one permit, so a second finishStroke on this object waits until the
    // first has drawn and released its shape. Calling it again from within drawShape would block
    // for good.
    m_recognising.acquire();
    RecognitionResult shape = Unitily::recogniseWithPoints(m_points);
    const bool drawn = canvas.drawShape(shape);
    // Comes after drawShape because a fold line reaches its points through a pointer in the shape.
    releaseShapeMemory(shape);
    m_recognising.release();
    return drawn;
}

int CanvasRecognition::maskBitForCode(int32_t code)
{
    switch (code) {
    case RecognitionShapeLine:
        return 0;
    case RecognitionShapeTriangle:
        return 1;
    case RecognitionShapeCircle:
        return 2;
    case RecognitionShapeEllipse:
        return 3;
    case RecognitionShapeRectangle:
        return 4;
    case RecognitionShapeFoldLine:
        return 5;
    case RecognitionShapeQuadrilateral:
        return 6;
    case RecognitionShapeArrow:
        return 8;
    case RecognitionShapeParallelogram:
        return 9;
    default:
        return -1;
    }
}

bool CanvasRecognition::canDrawShape(const RecognitionResult &shape) const
{
    const int bit = maskBitForCode(shape.type);
    // The sign test must come first, since shifting by -1 is undefined. The default mask 799 is
    // 512 + 256 + 31, which sets bits 0 to 4, 8 and 9 and leaves fold lines (5) and quadrilaterals
    // (6) undrawn.
    return bit >= 0 && (m_mark >> bit) & 1u;
}

ShapeOutline CanvasRecognition::outlineForShape(const RecognitionResult &shape) const
{
    ShapeOutline outline;
    if (!canDrawShape(shape))
        return outline;
    const double s = m_scale;
    auto scaled = [s](RecognitionPoint p) { return QPointF(p.x * s, p.y * s); };
    auto polyline = [&](uint32_t type, std::initializer_list<RecognitionPoint> points) {
        outline.kind = ShapeOutline::Kind::Polyline;
        outline.lineType = type;
        for (RecognitionPoint p : points)
            outline.points.append(scaled(p));
    };
    const Output &o = shape.output;
    switch (shape.type) {
    case RecognitionShapeLine:
        polyline(ShapeOutline::Closed, {o.line.start, o.line.end});
        break;
    case RecognitionShapeTriangle:
        polyline(ShapeOutline::Closed, {o.triangle.points[0], o.triangle.points[1], o.triangle.points[2]});
        break;
    case RecognitionShapeRectangle:
        polyline(ShapeOutline::Closed, {o.rectangle.points[0], o.rectangle.points[1],
                                        o.rectangle.points[2], o.rectangle.points[3]});
        break;
    case RecognitionShapeQuadrilateral:
    case RecognitionShapeParallelogram:
        polyline(ShapeOutline::Closed, {o.quadrangle.points[0], o.quadrangle.points[1],
                                        o.quadrangle.points[2], o.quadrangle.points[3]});
        break;
    case RecognitionShapeArrow:
        // Three point pairs, one for each segment: the shaft from start to tip, then the tip to
        // either end of the head.
        polyline(ShapeOutline::SeparateSegments, {o.arrow.start, o.arrow.tip, o.arrow.tip,
                                                  o.arrow.head1, o.arrow.tip, o.arrow.head2});
        break;
    case RecognitionShapeFoldLine:
        outline.kind = ShapeOutline::Kind::Polyline;
        outline.lineType = ShapeOutline::Open;
        // A null point list gives a polyline without points instead of a read through null.
        for (int32_t k = 0; o.curve.points && k < o.curve.count; ++k)
            outline.points.append(scaled(o.curve.points[k]));
        break;
    case RecognitionShapeCircle:
        outline.kind = ShapeOutline::Kind::Ellipse;
        outline.center = scaled(o.circle.center);
        outline.width = outline.height = o.circle.radius * s;
        outline.radian = 0.0;
        break;
    case RecognitionShapeEllipse:
        outline.kind = ShapeOutline::Kind::Ellipse;
        outline.center = scaled(o.ellipse.center);
        // The outline holds half axes, as with the circle's radius above, while the recognised
        // ellipse holds full ones: a width of 40 at scale 2 becomes 40. The rotation needs no
        // scaling, because both axes use the same factor.
        outline.width = o.ellipse.width * s / 2.0;
        outline.height = o.ellipse.height * s / 2.0;
        outline.radian = o.ellipse.rotation;
        break;
    default:
        break;
    }
    return outline;
}

std::vector<LPPoint> CanvasRecognition::dabsForShape(const RecognitionResult &shape,
                                                     float radius) const
{
    const ShapeOutline outline = outlineForShape(shape);
    switch (outline.kind) {
    case ShapeOutline::Kind::Polyline:
        return LineProcess::processLineWithType(outline.lineType, outline.points, radius,
                                                static_cast<int32_t>(outline.points.size()));
    case ShapeOutline::Kind::Ellipse:
        return LineProcess::processEllipsesWithCenter(
            outline.center, static_cast<float>(outline.width), static_cast<float>(outline.height),
            static_cast<float>(outline.radian), radius);
    case ShapeOutline::Kind::None:
        break;
    }
    return {};
}

} // namespace strokara
