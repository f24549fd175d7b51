/*
 * Supplies plane geometry for the recognisers, computing in double and narrowing to float when
 * makePoint builds a result. Directions treat a side as an undirected line, while angleAt compares
 * two rays from a corner. Degenerate input is settled before any division, so the caller gets a
 * fixed answer or false.
 */
#include "strokara/recognize/RecognitionGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace strokara::recognition {

Q_LOGGING_CATEGORY(lcRecognition, "strokara.recognize", QtWarningMsg)

double distance(RecognitionPoint a, RecognitionPoint b)
{
    return length(double(b.x) - a.x, double(b.y) - a.y);
}

double length(double x, double y) { return std::sqrt(x * x + y * y); }

int32_t truncToInt(double value)
{
    // NaN is tested first because it would fail both range comparisons and reach the cast, which
    // is undefined for it.
    if (std::isnan(value))
        return 0;
    if (value >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

double sideDirection(RecognitionPoint p, RecognitionPoint q)
{
    if (q.x == p.x)
        return 90.0;
    return std::atan((double(q.y) - p.y) / (double(q.x) - p.x)) * 180.0 / kPi;
}

bool isNearHorizontal(double direction) { return std::fabs(direction) < 5.0; }

bool isNearVertical(double direction) { return std::fabs(std::fabs(direction) - 90.0) < 5.0; }

double angleAt(RecognitionPoint a, RecognitionPoint b, RecognitionPoint c)
{
    const double ux = double(a.x) - b.x, uy = double(a.y) - b.y;
    const double vx = double(c.x) - b.x, vy = double(c.y) - b.y;
    const double norms = length(ux, uy) * length(vx, vy);
    if (norms == 0.0)
        return 0.0;
    // Rounding can push the quotient just past 1 for aligned sides, and acos would then return
    // NaN.
    const double cosine = std::clamp((ux * vx + uy * vy) / norms, -1.0, 1.0);
    return std::acos(cosine) * 180.0 / kPi;
}

RecognitionPoint footOnLine(RecognitionPoint p, RecognitionPoint a, RecognitionPoint b)
{
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double len2 = dx * dx + dy * dy;
    if (len2 == 0.0)
        return a;
    // t is not limited to 0..1, so the foot can lie beyond a or b.
    const double t = ((double(p.x) - a.x) * dx + (double(p.y) - a.y) * dy) / len2;
    return makePoint(a.x + t * dx, a.y + t * dy);
}

bool intersectLines(RecognitionPoint p, double dx1, double dy1, RecognitionPoint q, double dx2,
                    double dy2, RecognitionPoint &out)
{
    const double det = dx1 * dy2 - dy1 * dx2;
    if (det == 0.0)
        return false;
    const double t = ((double(q.x) - p.x) * dy2 - (double(q.y) - p.y) * dx2) / det;
    out = makePoint(p.x + t * dx1, p.y + t * dy1);
    // Nearly parallel lines pass the exact zero test, so a crossing too far off for float is
    // caught here, after out was written.
    return std::isfinite(out.x) && std::isfinite(out.y);
}

RecognitionPoint makePoint(double x, double y)
{
    return RecognitionPoint{static_cast<float>(x), static_cast<float>(y)};
}

bool samePoint(RecognitionPoint a, RecognitionPoint b) { return a.x == b.x && a.y == b.y; }

} // namespace strokara::recognition
