/*
 * Classifies a single stroke as a line, triangle, rectangle, parallelogram, quadrilateral, circle
 * or ellipse by comparing its area with those of figures fitted to it. RecogniseEleShape_P drives
 * this: it trims the stroke's tail, fits a bounding rectangle, a quadrangle and a triangle, and
 * passes the closest fit to helpers that straighten the corners. Resampling through
 * PreprocessPoints is a separate step that the driver does not run itself. The functions share no
 * mutable state, and the length and angle limits are absolute, so results depend on the scale of
 * the input points.
 */
#include "strokara/recognize/ClosedShapeRecognition.h"

#include "strokara/recognize/RecognitionGeometry.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace strokara::recognition;

namespace {

// Densifying never inserts more than this many points into one segment,
// nor more than kMaxInsertedPoints into one stroke, so absurd coordinates
// cannot make the preprocessed stroke unbounded.
constexpr int64_t kMaxInsertedPerSegment = 1024;
constexpr int64_t kMaxInsertedPoints = 1024;

// The smallest area of the bounding-rectangle search's starting value.
constexpr double kNoBoundingArea = 8388607.0;

// Index -1 with distance 0 means that the walk had no point to look at; callers test the index
// before using it.
struct WalkResult {
    double distance = 0.0;
    int index = -1;
};

// Walks from `first` to `last` (inclusive) keeping the farthest point from
// the line, and stops at the first point nearer than the best so far.
WalkResult walkApex(const RecognitionPoint *points, int first, int last, double a, double b,
                    double c, double norm)
{
    WalkResult best;
    double bestDistance = -1.0;
    for (int k = first; k <= last; ++k) {
        const double d = std::fabs(a * points[k].x + b * points[k].y + c) / norm;
        // The negated test also stops on NaN, which a plain less-than would let through. The walk
        // finds the first peak, not the overall maximum: distances 2, 5, 5, 4, 9 give 5 at the
        // second point, as an equal distance goes on without replacing the index and the 4 ends
        // the walk.
        if (!(d >= bestDistance)) // nearer, or not a number
            break;
        if (d > bestDistance) {
            bestDistance = d;
            best.index = k;
        }
    }
    if (best.index >= 0)
        best.distance = bestDistance;
    return best;
}

// The line a*x + b*y + c = 0 with norm = sqrt(a*a + b*b). When valid is false, both a and b are
// zero and so is norm, so the distance division must be skipped.
struct BaseLine {
    double a, b, c, norm;
    bool valid;
};

// Builds the line through both points with integer coefficients. From (0,0) to (4,3) it gives a =
// -3, b = 4, c = 0 and norm 5, so the point (0,5) lies 20 / 5 = 4 away. Points that differ by less
// than one unit on both axes count as coinciding.
BaseLine baseLine(RecognitionPoint pi, RecognitionPoint pj)
{
    const int32_t a = truncToInt(double(pi.y) - pj.y);
    const int32_t b = truncToInt(double(pj.x) - pi.x);
    const int32_t c = truncToInt((double(pi.x) - pj.x) * pi.y - (double(pi.y) - pj.y) * pi.x);
    BaseLine line{double(a), double(b), double(c), 0.0, !(a == 0 && b == 0)};
    line.norm = std::sqrt(line.a * line.a + line.b * line.b);
    return line;
}

// Equal coordinates give +1, so a side that is rebuilt with this sign keeps its length instead of
// collapsing.
double signTowards(double from, double to) { return to < from ? -1.0 : 1.0; }

RecognitionResult lineResult(RecognitionPoint start, RecognitionPoint end)
{
    RecognitionResult result = strokara::makeRecognitionResult(RecognitionShapeLine);
    result.output.line = {start, end};
    return result;
}

RecognitionResult rectangleResult(const BoundingRectangle &bounds)
{
    RecognitionResult result = strokara::makeRecognitionResult(RecognitionShapeRectangle);
    std::copy(bounds.points, bounds.points + 4, result.output.rectangle.points);
    result.output.rectangle.rotation = bounds.rotation;
    return result;
}

} // namespace

namespace strokara::recognition {

RecognitionResult classifyQuadrangle(double rect, double ext, const QuadrangleRecord &quad,
                                     const BoundingRectangle &bounds)
{
    // The record holds the two ends of a diagonal first and then the two apexes. Swapping the
    // middle entries yields the corners in order around the outline, which the side and angle
    // tests rely on.
    const RecognitionQuadrangle corners{
        {quad.points[0], quad.points[2], quad.points[1], quad.points[3]}};
    if (ext <= 0.1) {
        qCDebug(lcRecognition) << "the shape is a rectangle";
        return rectangleResult(bounds);
    }
    if (rect <= 0.11)
        return JudgeRecAndPalle(corners, bounds);
    if (ext <= 0.2) {
        qCDebug(lcRecognition) << "the shape is a rectangle";
        return rectangleResult(bounds);
    }
    if (ext > 0.2 && ext < 0.5)
        return JudgeRecAndPalle(corners, bounds);
    return strokara::makeRecognitionResult(RecognitionShapeNone);
}

RecognitionResult regularisedTriangle(const TriangleRecord &triangle)
{
    qCDebug(lcRecognition) << "the shape is a triangle";
    RecognitionResult result = strokara::makeRecognitionResult(RecognitionShapeTriangle);
    RecognitionTriangle corners;
    std::copy(triangle.points, triangle.points + 3, corners.points);
    // The right-angle or isosceles correction runs first, so the axis snapping has the last word
    // and may shift the corrected corners a little.
    result.output.triangle = AdjustTriangle(JudgeRightAndIsoTri(corners));
    return result;
}

// Builds a square with the centre and rotation of the bounding rectangle, its side being the mean
// of the two sides: 100 by 90 gives 95. Corners 2 and 3 are corners 0 and 1 mirrored through the
// centre. At rotation 0, corner 0 has the smallest x and y, whereas ExternalRec_P starts from the
// largest.
RecognitionQuadrangle squareOn(const BoundingRectangle &bounds)
{
    const RecognitionPoint *r = bounds.points;
    const double cx = (double(r[0].x) + r[2].x) / 2.0;
    const double cy = (double(r[0].y) + r[2].y) / 2.0;
    const double side = (distance(r[0], r[1]) + distance(r[1], r[2])) / 2.0;
    const double h = side / 2.0;
    const double cs = std::cos(bounds.rotation), sn = std::sin(bounds.rotation);
    RecognitionQuadrangle square;
    square.points[0] = makePoint(cx - (cs + sn) * h, cy + (sn - cs) * h);
    square.points[1] = makePoint(cx + (cs - sn) * h, cy - (cs + sn) * h);
    square.points[2] = makePoint(2.0 * cx - square.points[0].x, 2.0 * cy - square.points[0].y);
    square.points[3] = makePoint(2.0 * cx - square.points[1].x, 2.0 * cy - square.points[1].y);
    return square;
}

// One matching pair of neighbours is enough. In a near-rectangle this means that all sides are
// about equal.
bool adjacentSidesNearlyEqual(const RecognitionQuadrangle &quad, double limit)
{
    const RecognitionPoint *p = quad.points;
    const double s01 = distance(p[0], p[1]), s12 = distance(p[1], p[2]);
    const double s23 = distance(p[2], p[3]), s30 = distance(p[3], p[0]);
    return std::fabs(s01 - s12) < limit || std::fabs(s12 - s23) < limit
        || std::fabs(s23 - s30) < limit || std::fabs(s30 - s01) < limit;
}

// All four corners must pass, and the limit itself fails: with a tolerance of 15, an angle of
// exactly 75 is rejected.
bool cornersNearlyRight(const RecognitionQuadrangle &quad, double tolerance)
{
    const RecognitionPoint *p = quad.points;
    const double angles[4] = {AngleTwoLine(p[0], p[1], p[2]), AngleTwoLine(p[3], p[0], p[1]),
                              AngleTwoLine(p[2], p[3], p[0]), AngleTwoLine(p[1], p[2], p[3])};
    return std::all_of(std::begin(angles), std::end(angles),
                       [tolerance](double angle) { return std::fabs(angle - 90.0) < tolerance; });
}

// Returns the index of the corner to replace and puts its new position in `moved`, or returns -1
// if the lines do not meet or the vertex is unknown. The corner with the right angle stays in
// place and a neighbour slides along its opposite side. With A (0,0), B (1,10), C (10,0) and
// vertex 0, B moves to about (0,11). The caller decides whether the shift is small enough to
// accept.
int rightAngleCorrection(const RecognitionTriangle &tri, int vertex, RecognitionPoint &moved)
{
    const RecognitionPoint a = tri.points[0], b = tri.points[1], c = tri.points[2];
    switch (vertex) {
    case 0: // B along BC onto the perpendicular to AC through A
        return intersectLines(b, double(c.x) - b.x, double(c.y) - b.y, a, -(double(c.y) - a.y),
                              double(c.x) - a.x, moved)
            ? 1
            : -1;
    case 1: // A along CA onto the perpendicular to BC through B
        return intersectLines(a, double(a.x) - c.x, double(a.y) - c.y, b, -(double(c.y) - b.y),
                              double(c.x) - b.x, moved)
            ? 0
            : -1;
    case 2: // A along AB onto the perpendicular to CB through C
        return intersectLines(a, double(b.x) - a.x, double(b.y) - a.y, c, -(double(b.y) - c.y),
                              double(b.x) - c.x, moved)
            ? 0
            : -1;
    default:
        return -1;
    }
}

// Makes the two sides at the apex equal by mirroring one base corner across the foot of the
// height. With apex B at (6,8), A (0,0) and C (10,0), the foot is (6,0) and C moves to (12,0), so
// both sides measure 10. Returns the index of the corner to replace, or -1 for an unknown apex.
int isoscelesCorrection(const RecognitionTriangle &tri, int apex, RecognitionPoint &moved)
{
    const RecognitionPoint a = tri.points[0], b = tri.points[1], c = tri.points[2];
    RecognitionPoint foot;
    switch (apex) {
    case 1: // apex B: C becomes the mirror of A across B's foot on AC
        foot = footOnLine(b, a, c);
        moved = makePoint(2.0 * foot.x - a.x, 2.0 * foot.y - a.y);
        return 2;
    case 2: // apex C: B becomes the mirror of A across C's foot on AB
        foot = footOnLine(c, a, b);
        moved = makePoint(2.0 * foot.x - a.x, 2.0 * foot.y - a.y);
        return 1;
    case 0: // apex A: C becomes the mirror of B across A's foot on BC
        foot = footOnLine(a, b, c);
        moved = makePoint(2.0 * foot.x - b.x, 2.0 * foot.y - b.y);
        return 2;
    default:
        return -1;
    }
}

} // namespace strokara::recognition

// Length of the closed outline, including the side from the last point back to the first: (0,0),
// (3,0), (3,4) gives 3 + 4 + 5 = 12. For an open stroke the result therefore exceeds the drawn
// length by the gap.
double CountLength_P(const RecognitionPoint *points, int32_t count)
{
    if (!points || count <= 0)
        return 0.0;
    double total = 0.0;
    for (int32_t i = 0; i + 1 < count; ++i)
        total += distance(points[i], points[i + 1]);
    return total + distance(points[count - 1], points[0]);
}

// Sums signed trapezoids between each side and the x axis, closing the outline through the modulo.
// The absolute value makes the drawing direction irrelevant, but loops that turn opposite ways
// cancel: a figure of eight with equal halves has area 0.
double CountArea_1(const RecognitionPoint *points, int32_t count)
{
    if (!points || count <= 0)
        return 0.0;
    double sum = 0.0;
    for (int32_t i = 0; i < count; ++i) {
        const RecognitionPoint p = points[i], q = points[(i + 1) % count];
        sum += (double(p.y) + q.y) * (double(q.x) - p.x) / 2.0;
    }
    return std::fabs(sum);
}

// Keeps points by index, not by distance, and adds the last point if the step misses it. With 20
// points and spacing 8 the step is 9, so 0, 9, 18 and 19 remain. A null output only counts, which
// lets the caller size its buffer.
int32_t UniformSampling(const RecognitionPoint *input, int32_t count, RecognitionPoint *output,
                        int32_t spacing)
{
    if (!input || count <= 0)
        return 0;
    const int32_t step = spacing < 10 ? 9 : spacing - 5;
    int32_t written = 0;
    // The index is 64 bits wide so that adding the step near the top of the int32 range cannot
    // overflow.
    int64_t lastKept = -1;
    for (int64_t i = 0; i < count; i += step) {
        if (output)
            output[written] = input[i];
        ++written;
        lastKept = i;
    }
    if (lastKept != count - 1) {
        if (output)
            output[written] = input[count - 1];
        ++written;
    }
    return written;
}

// Fills long segments with evenly spaced points and keeps all input points. The output needs room
// for up to count + kMaxInsertedPoints entries and must not be the input buffer, since insertions
// would overwrite points not yet read. A null output only counts.
int32_t SubjoinPoints(const RecognitionPoint *input, int32_t count, RecognitionPoint *output)
{
    if (!input || count <= 0)
        return 0;
    int64_t budget = kMaxInsertedPoints;
    int64_t written = 0;
    for (int32_t i = 0; i + 1 < count; ++i) {
        const RecognitionPoint p = input[i], q = input[i + 1];
        if (output)
            output[written] = p;
        ++written;
        const int32_t d = truncToInt(distance(p, q));
        if (d < 16)
            continue;
        // A length of 45 gives k = 3, placed at 1/4, 1/2 and 3/4 of the segment. Once the stroke's
        // budget is used up, k is 0 and the remaining points are merely copied.
        const int64_t k = std::min({int64_t(d / 15), kMaxInsertedPerSegment, budget});
        budget -= k;
        for (int64_t j = 1; j <= k; ++j) {
            if (output) {
                const double t = double(j) / double(k + 1);
                output[written] = makePoint(p.x + (double(q.x) - p.x) * t,
                                            p.y + (double(q.y) - p.y) * t);
            }
            ++written;
        }
    }
    if (output)
        output[written] = input[count - 1];
    return static_cast<int32_t>(written + 1);
}

// Thins long, dense strokes before filling the gaps evenly; other strokes are only filled. 100
// points with a closed length of 800 have a mean spacing of 8, so every ninth point is kept, 12 in
// all, and SubjoinPoints then fills between them.
int32_t PreprocessPoints(const RecognitionPoint *input, int32_t count, RecognitionPoint *output)
{
    if (!input || count <= 0)
        return 0;
    const double total = CountLength_P(input, count);
    const int32_t spacing = truncToInt(total / count);
    if (total > 320.0 && count >= 75 && spacing <= 17) {
        // The counting call and the filling call must get the same arguments, or the buffer would
        // not fit the points written.
        std::vector<RecognitionPoint> sampled(
            static_cast<size_t>(UniformSampling(input, count, nullptr, spacing)));
        const int32_t sampledCount = UniformSampling(input, count, sampled.data(), spacing);
        return SubjoinPoints(sampled.data(), sampledCount, output);
    }
    return SubjoinPoints(input, count, output);
}

// Returns how many points to keep so that the stroke ends where its tail comes closest to the
// start; the points stay untouched. It acts only if the ends are already nearer than maxGap. With
// 100 points and a tail of 35, the points 65 to 98 are tried, and a best match at 90 returns 91.
int32_t OptimizeEndPoint(const RecognitionPoint *points, int32_t count, int32_t maxGap,
                         int32_t tail)
{
    if (!points || count <= 0)
        return std::max(count, 0);
    double gap = distance(points[0], points[count - 1]);
    int32_t result = count;
    if (double(maxGap) > gap) {
        const int64_t first = std::clamp<int64_t>(int64_t(count) - tail, 0, count);
        for (int32_t k = int32_t(first); k <= count - 2; ++k) {
            const double d = distance(points[k], points[0]);
            // Accepting equality makes the latest of equally near points win, so no more of the
            // stroke is cut than needed.
            if (d <= gap) {
                gap = d;
                result = k + 1;
            }
        }
    }
    return result;
}

// Finds the smallest enclosing rectangle by trying each whole degree from 0 to 89; a further
// quarter turn would only repeat the same boxes with their sides swapped.
BoundingRectangle ExternalRec_P(const RecognitionPoint *points, int32_t count)
{
    BoundingRectangle best{};
    if (!points || count <= 0)
        return best;
    int32_t reference = 0;
    for (int32_t i = 1; i < count; ++i) {
        if (points[i].y < points[reference].y)
            reference = i;
    }
    const double rx = points[reference].x, ry = points[reference].y;

    // The box of the stroke turned by `degrees` about the reference point;
    // returns its area.
    auto boxAt = [&](int degrees, BoundingRectangle &box) {
        const double theta = degrees * kPi / 180.0;
        const double cs = std::cos(theta), sn = std::sin(theta);
        // The reference point itself maps to (0,0), so the true maxima are at least 0 and the true
        // minima at most 0. That is why 0 works as the start for the maxima.
        double uMax = 0.0, vMax = 0.0, uMin = 32767.0, vMin = 32767.0;
        for (int32_t i = 0; i < count; ++i) {
            const double dx = points[i].x - rx, dy = points[i].y - ry;
            const double u = cs * dx - sn * dy;
            const double v = sn * dx + cs * dy;
            uMax = std::max(uMax, u);
            uMin = std::min(uMin, u);
            vMax = std::max(vMax, v);
            vMin = std::min(vMin, v);
        }
        // Turns a box corner back by the same angle and adds the reference point, giving stroke
        // coordinates again.
        auto corner = [&](double u, double v) {
            return makePoint(rx + cs * u + sn * v, ry - sn * u + cs * v);
        };
        box.points[0] = corner(uMax, vMax);
        box.points[1] = corner(uMin, vMax);
        box.points[2] = corner(uMin, vMin);
        box.points[3] = corner(uMax, vMin);
        box.rotation = theta;
        // Both factors are zero or negative, so the product is the positive area.
        return (uMin - uMax) * (vMin - vMax);
    };

    double bestArea = kNoBoundingArea;
    bool found = false;
    for (int j = 0; j < 90; ++j) {
        BoundingRectangle box;
        const double area = boxAt(j, box);
        // The strict comparison keeps the smaller angle on a tie. An area of 8388607 or more is
        // not accepted at any angle, so an upright square of 3000 by 3000 ends up in the fallback
        // below.
        if (area < bestArea) {
            bestArea = area;
            best = box;
            found = true;
        }
    }
    // A stroke too large for the search gets the axis-aligned box.
    if (!found)
        boxAt(0, best);
    return best;
}

// Takes each pair of points as a base and looks for an apex by walking along the stroke, with area
// = base * height / 2. Because walkApex stops at the first drop, the result is a good candidate
// and not a proven maximum, above all on wavy strokes.
TriangleRecord LargestTriangle(const RecognitionPoint *points, int32_t count)
{
    TriangleRecord best{};
    if (!points || count <= 0)
        return best;
    best.points[0] = best.points[1] = best.points[2] = points[0];
    for (int32_t i = 0; i < count; ++i) {
        // Both starts carry over from one j to the next, so each walk resumes at the previous apex
        // instead of rescanning from i + 1. They must be reset for a new i.
        int startA = i + 1, startB = i + 1;
        for (int32_t j = i + 1; j < count; ++j) {
            const BaseLine line = baseLine(points[i], points[j]);
            if (!line.valid)
                continue;
            const WalkResult first = walkApex(points, startA, count - 1, line.a, line.b, line.c,
                                              line.norm);
            const WalkResult second = walkApex(points, startB, j - 1, line.a, line.b, line.c,
                                               line.norm);
            if (first.index >= 0)
                startA = first.index;
            if (second.index >= 0)
                startB = second.index;
            const bool useFirst = first.distance >= second.distance;
            const WalkResult &apex = useFirst ? first : second;
            const double area = apex.distance * distance(points[i], points[j]) / 2.0;
            if (area > best.area) {
                best.area = area;
                best.points[0] = points[i];
                best.points[1] = points[j];
                best.points[2] = points[apex.index >= 0 ? apex.index : i];
            }
        }
    }
    return best;
}

// Treats each pair of points as a diagonal, with one apex after j and the other between i and j. A
// diagonal of 100 with heights 40 and 30 gives 100 * 70 / 2 = 3500. The heights are absolute, so
// nothing checks that the apexes lie on opposite sides.
QuadrangleRecord LargestQuadrangle(const RecognitionPoint *points, int32_t count)
{
    QuadrangleRecord best{};
    if (!points || count <= 0)
        return best;
    std::fill(best.points, best.points + 4, points[0]);
    for (int32_t i = 0; i < count; ++i) {
        for (int32_t j = i + 1; j < count; ++j) {
            const BaseLine line = baseLine(points[i], points[j]);
            if (!line.valid)
                continue;
            const WalkResult beyond = walkApex(points, j + 1, count - 1, line.a, line.b, line.c,
                                               line.norm);
            const WalkResult between = walkApex(points, i + 1, j - 1, line.a, line.b, line.c,
                                                line.norm);
            const double area =
                distance(points[i], points[j]) * (beyond.distance + between.distance) / 2.0;
            if (area > best.area) {
                best.area = area;
                best.points[0] = points[i];
                best.points[1] = points[j];
                // If j is the last point, no apex lies beyond it. The corner then repeats j, and
                // the quadrangle shrinks to a triangle with the matching area.
                best.points[2] = points[beyond.index >= 0 ? beyond.index : j];
                best.points[3] = points[between.index >= 0 ? between.index : i];
            }
        }
    }
    return best;
}

// Tests run from the most specific to the loosest, and the first match returns. Fewer than two
// points, a small area, a wide gap or no match gives RecognitionShapeNone.
RecognitionResult RecogniseEleShape_P(const RecognitionPoint *points, int32_t count)
{
    RecognitionResult result = strokara::makeRecognitionResult(RecognitionShapeNone);
    if (!points || count < 2)
        return result;
    if (count <= 5)
        return lineResult(points[0], points[count - 1]);

    int32_t n = count;
    float outline = static_cast<float>(CountLength_P(points, n));
    float area = static_cast<float>(CountArea_1(points, n));
    // Perimeter squared over area does not depend on size: about 12.6 for a circle, 16 for a
    // square and 20.8 for an equilateral triangle. More than 100 means a sliver thinner than
    // roughly 23 to 1.
    const float roundness = outline * outline / area;
    // The outline includes the closing side, so a perfectly straight stroke gives 2. The limit of
    // 2.2 lets the drawn path be up to 1.2 times as long as the distance between its ends.
    const double openness = outline / distance(points[0], points[n - 1]);
    if (roundness > 100.0f && openness <= 2.2) {
        qCDebug(lcRecognition) << "the shape is a line";
        return lineResult(points[0], points[n - 1]);
    }

    if (n >= 11) {
        // Looks for a better closing point in the last 35 percent of the points, if the ends are
        // within a quarter of the outline length. Length and area must be computed anew
        // afterwards, since the later ratios describe the trimmed stroke.
        n = OptimizeEndPoint(points, n, truncToInt(outline * 0.25), truncToInt(n * 0.35));
        outline = static_cast<float>(CountLength_P(points, n));
        area = static_cast<float>(CountArea_1(points, n));
    }
    const double x = double(outline) * outline / area;
    const double gap = distance(points[0], points[n - 1]);

    const BoundingRectangle bounds = ExternalRec_P(points, n);
    const QuadrangleRecord quad = LargestQuadrangle(points, n);
    const TriangleRecord triangle = LargestTriangle(points, n);
    const float sideA = static_cast<float>(distance(bounds.points[0], bounds.points[1]));
    const float sideB = static_cast<float>(distance(bounds.points[1], bounds.points[2]));
    const double tri = std::fabs(triangle.area - area) / area;
    const double rect = std::fabs(quad.area - area) / area;
    const double ext = std::fabs(area - sideA * sideB) / area;
    // The share of the area that the quadrangle covers: about 0.64 for a circle or an ellipse,
    // near 1 for a four-cornered figure. The upper limits on it below keep diamonds from passing
    // as round shapes.
    const double diamond = quad.area / area;

    // This must precede the use of the ratios above, which are infinite or NaN for a zero area.
    if (area < 100.0f || gap > 35.0)
        return result;

    // Comes before the quadrangle test because a triangle's best quadrangle can shrink to the
    // triangle itself and would match there too. A rectangle fails here: its largest inscribed
    // triangle covers half of it, so tri is about 0.5.
    if (gap < 25.0 && area > 550.0f && tri < 0.25 && x >= 16.5 && x < 40.0)
        return regularisedTriangle(triangle);

    // Whatever classifyQuadrangle returns is final, even RecognitionShapeNone. A clean circle has
    // a rect of about 0.36 and goes on to the round shapes.
    if (gap < 25.0 && area > 550.0f && x < 40.0 && rect <= 0.15)
        return classifyQuadrangle(rect, ext, quad, bounds);

    if (x >= 11.0 && x <= 22.0) {
        const double ratio = std::max(sideA, sideB) / std::min(sideA, sideB);
        bool circle = false;
        bool ellipse = false;
        // For sides 100 and 104, r is 51, and the stroke's area must be within 10 percent of that
        // circle's. At x up to 13.5 the outline is round enough to skip this check.
        if (ratio <= 1.1 && x > 13.5 && x <= 15.0) {
            const double r = (double(sideA) + sideB) * 0.25;
            circle = std::fabs(area - kPi * r * r) / area < 0.1 && diamond < 0.75;
        } else if (ratio <= 1.1 && x <= 13.5) {
            circle = true;
        } else {
            const double e = kPi * sideA * sideB * 0.25;
            // The area difference is signed, so only a stroke larger than the ellipse is rejected:
            // sides 100 and 60 give e of about 4712, and areas below about 5655 pass.
            ellipse = ratio > 1.05 && x > 13.0 && (area - e) / e < 0.2 && diamond < 0.8;
        }
        const RecognitionPoint center = makePoint((double(bounds.points[0].x) + bounds.points[2].x) / 2.0,
                                                  (double(bounds.points[0].y) + bounds.points[2].y) / 2.0);
        if (circle) {
            qCDebug(lcRecognition) << "the shape is a circle";
            result = strokara::makeRecognitionResult(RecognitionShapeCircle);
            result.output.circle.center = center;
            result.output.circle.radius = truncToInt((double(sideA) + sideB) * 0.25);
        } else if (ellipse) {
            qCDebug(lcRecognition) << "the shape is an ellipse";
            result = strokara::makeRecognitionResult(RecognitionShapeEllipse);
            // These are the full sides of the bounding rectangle, unlike the circle's radius,
            // which is a quarter of their sum.
            result.output.ellipse.width = sideA;
            result.output.ellipse.height = sideB;
            result.output.ellipse.center = center;
            result.output.ellipse.rotation = bounds.rotation;
        }
    }
    return result;
}

// Near-right corners yield the bounding rectangle, or a square on it, instead of the drawn
// corners. Otherwise the corners are kept as a parallelogram or a general quadrilateral. The
// corners must come in order around the outline.
RecognitionResult JudgeRecAndPalle(RecognitionQuadrangle corners, BoundingRectangle rect)
{
    const RecognitionPoint *p = corners.points;
    if (cornersNearlyRight(corners, 15.0)) {
        RecognitionResult result = rectangleResult(rect);
        if (adjacentSidesNearlyEqual(corners, 20.0)) {
            qCDebug(lcRecognition) << "the shape is closed to square rectangle";
            const RecognitionQuadrangle square = squareOn(rect);
            // Replaces only the corners; the rotation from the bounding rectangle still holds, as
            // squareOn uses the same angle.
            std::copy(square.points, square.points + 4, result.output.rectangle.points);
        } else {
            qCDebug(lcRecognition) << "the shape is a rectangle";
        }
        return result;
    }

    const double s01 = distance(p[0], p[1]), s12 = distance(p[1], p[2]);
    const double s23 = distance(p[2], p[3]), s30 = distance(p[3], p[0]);
    const double g = sideDirection(p[0], p[1]), f = sideDirection(p[1], p[2]);
    const double e = sideDirection(p[2], p[3]), d = sideDirection(p[3], p[0]);
    const bool oppositeA = std::fabs(s01 - s23) < 5.0;
    const bool oppositeB = std::fabs(s12 - s30) < 5.0;
    const bool parallelA = std::fabs(g - e) < 15.0;
    const bool parallelB = std::fabs(f - d) < 15.0;
    // Any usual parallelogram criterion will do: one pair of opposite sides equal and parallel,
    // both pairs equal, or both pairs parallel.
    if ((oppositeA && parallelA) || (oppositeB && (oppositeA || parallelB))
        || (parallelB && parallelA)) {
        qCDebug(lcRecognition) << "the shape is parallelogram!";
        RecognitionResult result = strokara::makeRecognitionResult(RecognitionShapeParallelogram);
        result.output.quadrangle = corners;
        // Recomputes corner 1 so that both diagonals share a midpoint, which makes the figure
        // exact. Corners 0, 2 and 3 at (0,0), (12,10) and (2,10) put it at (10,0).
        result.output.quadrangle.points[1] =
            makePoint(double(p[0].x) + p[2].x - p[3].x, double(p[0].y) + p[2].y - p[3].y);
        return result;
    }
    qCDebug(lcRecognition) << "the shape is  quadangle";
    RecognitionResult result = strokara::makeRecognitionResult(RecognitionShapeQuadrilateral);
    result.output.quadrangle = corners;
    return result;
}

// Tries a right angle first and equal sides only if no corner is close to 90 degrees, so at most
// one corner moves.
RecognitionTriangle JudgeRightAndIsoTri(RecognitionTriangle corners)
{
    const RecognitionPoint a = corners.points[0], b = corners.points[1], c = corners.points[2];
    const double dev[3] = {std::fabs(90.0 - AngleTwoLine(b, a, c)),
                           std::fabs(90.0 - AngleTwoLine(a, b, c)),
                           std::fabs(90.0 - AngleTwoLine(a, c, b))};
    int smallest = -1;
    for (int v = 0; v < 3; ++v) {
        // The strict comparisons pick no corner when the smallest deviation is shared, as in an
        // equilateral triangle, and the isosceles test follows.
        if (dev[v] < dev[(v + 1) % 3] && dev[v] < dev[(v + 2) % 3])
            smallest = v;
    }
    if (smallest >= 0 && dev[smallest] < 15.0) {
        qCDebug(lcRecognition) << "this triangle need to adjust!";
        RecognitionPoint moved;
        const int index = rightAngleCorrection(corners, smallest, moved);
        // A shift of more than 30 units would distort what was drawn, so the triangle is then
        // returned as it was, without an isosceles attempt.
        if (index >= 0 && distance(moved, corners.points[index]) <= 30.0)
            corners.points[index] = moved;
        return corners;
    }

    const double ab = distance(a, b), bc = distance(b, c), ca = distance(c, a);
    int apex = -1;
    // The first match wins, so sides that are all about equal take B as the apex and move C.
    if (std::fabs(ab - bc) < 15.0)
        apex = 1;
    else if (std::fabs(bc - ca) < 15.0)
        apex = 2;
    else if (std::fabs(ab - ca) < 15.0)
        apex = 0;
    if (apex >= 0) {
        RecognitionPoint moved;
        const int index = isoscelesCorrection(corners, apex, moved);
        if (index >= 0 && distance(moved, corners.points[index]) <= 20.0)
            corners.points[index] = moved;
    }
    return corners;
}

// Aligns nearly horizontal or vertical sides with the axes; corner A stays fixed. If AB counts as
// near horizontal and AC as near vertical, A (0,0), B (100,4), C (3,80) become (0,0), (100,0),
// (0,80).
RecognitionTriangle AdjustTriangle(RecognitionTriangle corners)
{
    RecognitionPoint &a = corners.points[0], &b = corners.points[1], &c = corners.points[2];
    // All three directions are taken before any corner moves, so one snap does not influence
    // whether the next applies.
    const double ab = sideDirection(a, b), ac = sideDirection(a, c), bc = sideDirection(b, c);
    if (isNearHorizontal(ab))
        b.y = a.y;
    else if (isNearVertical(ab))
        b.x = a.x;
    if (isNearHorizontal(ac))
        c.y = a.y;
    else if (isNearVertical(ac))
        c.x = a.x;
    // Runs last and may overwrite the coordinate of C that the AC step has just set.
    if (isNearHorizontal(bc))
        c.y = b.y;
    else if (isNearVertical(bc))
        c.x = b.x;
    return corners;
}

// Rebuilds an upright rectangle around corner 2, keeping the lengths of its two sides. Corner 0 of
// the input is not read, as it follows from corners 1 and 3. If neither side is near an axis, the
// input comes back unchanged.
RecognitionQuadrangle AdjusRectangle(RecognitionQuadrangle corners)
{
    const RecognitionPoint p1 = corners.points[1], p2 = corners.points[2], p3 = corners.points[3];
    const double d23 = sideDirection(p2, p3), d12 = sideDirection(p1, p2);
    bool horizontalBase = false;
    if (isNearHorizontal(d23))
        horizontalBase = true;
    else if (isNearVertical(d23))
        horizontalBase = false;
    else if (isNearVertical(d12))
        horizontalBase = true;
    else if (isNearHorizontal(d12))
        horizontalBase = false;
    else
        return corners;

    qCDebug(lcRecognition) << "this rectangle need to adjust!";
    const double s12 = distance(p1, p2), s23 = distance(p2, p3);
    RecognitionQuadrangle out;
    RecognitionPoint &q0 = out.points[0], &q1 = out.points[1], &q3 = out.points[3];
    out.points[2] = p2;
    if (horizontalBase) {
        // Moves corner 3 level with corner 2 at the side's full length, not at its projected
        // width, so straightening does not shrink the rectangle.
        q3 = makePoint(p2.x + signTowards(p2.x, p3.x) * s23, p2.y);
        q1 = makePoint(p2.x, p2.y + signTowards(p2.y, p1.y) * s12);
        q0 = RecognitionPoint{q3.x, q1.y};
    } else {
        q1 = makePoint(p2.x + signTowards(p2.x, p1.x) * s12, p2.y);
        q3 = makePoint(p2.x, p2.y + signTowards(p2.y, p3.y) * s23);
        q0 = RecognitionPoint{q1.x, q3.y};
    }
    return out;
}

// Levels one side about corner 2, preferring the side to corner 3, and keeps its length. Corner 0
// must then be recomputed from the other three, or opposite sides would no longer be parallel. The
// slanted side keeps its direction.
RecognitionQuadrangle AdjustParallelogram(RecognitionQuadrangle corners)
{
    const RecognitionPoint p1 = corners.points[1], p2 = corners.points[2], p3 = corners.points[3];
    if (isNearHorizontal(sideDirection(p2, p3))) {
        const RecognitionPoint q3 =
            makePoint(p2.x + signTowards(p2.x, p3.x) * distance(p2, p3), p2.y);
        corners.points[3] = q3;
        corners.points[0] = makePoint(double(p1.x) + q3.x - p2.x, double(p1.y) + q3.y - p2.y);
    } else if (isNearHorizontal(sideDirection(p1, p2))) {
        const RecognitionPoint q1 =
            makePoint(p2.x + signTowards(p2.x, p1.x) * distance(p1, p2), p2.y);
        corners.points[1] = q1;
        corners.points[0] = makePoint(double(q1.x) + p3.x - p2.x, double(q1.y) + p3.y - p2.y);
    }
    return corners;
}

// Only the end point moves, so a snapped line still begins where the stroke did.
RecognitionLine AdjustLine(RecognitionPoint start, RecognitionPoint end)
{
    const double direction = sideDirection(start, end);
    if (isNearHorizontal(direction))
        end.y = start.y;
    else if (isNearVertical(direction))
        end.x = start.x;
    return RecognitionLine{start, end};
}

float AngleTwoLine(RecognitionPoint a, RecognitionPoint b, RecognitionPoint c)
{
    return static_cast<float>(angleAt(a, b, c));
}

double disTwoPt(RecognitionPoint a, RecognitionPoint b) { return distance(a, b); }
