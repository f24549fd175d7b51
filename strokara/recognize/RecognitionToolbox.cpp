/*
 * Measures, filters and tidies stroke geometry. MulRecogniseEleShape_P yields a complete result:
 * it gathers outline length, area, bounding rectangle and largest inscribed figures, then tries a
 * triangle before a quadrangle. Other functions are separate steps a caller can chain, such as
 * FittingLine on two stretches of a stroke and TwoEquationIntersection on the two lines. Index
 * lists refer to the point array passed with them. The code reads shared state directly in one
 * place, CountAngle, which needs the previous stroke in the stroke memory.
 */
#include "strokara/recognize/RecognitionToolbox.h"

#include "strokara/recognize/ClosedShapeRecognition.h"
#include "strokara/recognize/OpenShapeRecognition.h"
#include "strokara/recognize/RecognitionGeometry.h"
#include "strokara/recognize/StrokeMemory.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace strokara::recognition;

namespace {

struct TriangleRules {
    double rightLimit;     // a corner this close to 90 degrees is made right
    double rightMaxMove;   // longest accepted move of the right-angle step
    double isoLimit;       // sides this close are made equal
    double isoMaxMove;     // longest accepted move of the isosceles step
    bool isoMoveExclusive; // the isosceles move must stay strictly below
};

// Makes at most one correction, moving one corner. The corner nearest 90 degrees decides first:
// once it is within rightLimit the isosceles step is not reached, even when the right-angle move
// is too long and the triangle stays as drawn.
RecognitionTriangle regularise(RecognitionTriangle corners, const TriangleRules &rules)
{
    const RecognitionPoint a = corners.points[0], b = corners.points[1], c = corners.points[2];
    const double dev[3] = {std::fabs(90.0 - angleAt(b, a, c)), std::fabs(90.0 - angleAt(a, b, c)),
                           std::fabs(90.0 - angleAt(a, c, b))};
    const int smallest = int(std::min_element(std::begin(dev), std::end(dev)) - std::begin(dev));
    RecognitionPoint moved;
    if (dev[smallest] < rules.rightLimit) {
        qCDebug(lcRecognition) << "the shape is right_angle triangle!";
        const int index = rightAngleCorrection(corners, smallest, moved);
        if (index >= 0 && distance(moved, corners.points[index]) <= rules.rightMaxMove)
            corners.points[index] = moved;
        return corners;
    }
    const double ab = distance(a, b), bc = distance(b, c), ca = distance(c, a);
    // The apex is the corner shared by the two similar sides, and the first match wins. With
    // isoLimit 5, sides ab 100, bc 97, ca 99 pass all three tests and take apex 1.
    int apex = -1;
    if (std::fabs(ab - bc) <= rules.isoLimit)
        apex = 1;
    else if (std::fabs(bc - ca) <= rules.isoLimit)
        apex = 2;
    else if (std::fabs(ab - ca) <= rules.isoLimit)
        apex = 0;
    if (apex < 0)
        return corners;
    qCDebug(lcRecognition) << "the shape is isoceles triangle";
    const int index = isoscelesCorrection(corners, apex, moved);
    if (index < 0)
        return corners;
    const double move = distance(moved, corners.points[index]);
    if (rules.isoMoveExclusive ? move < rules.isoMaxMove : move <= rules.isoMaxMove)
        corners.points[index] = moved;
    return corners;
}

double direction(RecognitionPoint a, RecognitionPoint b) { return sideDirection(a, b); }

// Sides are undirected, so this is not the turn of the pen: a full reversal gives 0, and
// directions 85 and -85 give 170. Both OptimizedInflexion filters here compare their limits with
// this number.
double turnOfDirections(RecognitionPoint a, RecognitionPoint b, RecognitionPoint c)
{
    return std::fabs(direction(a, b) - direction(b, c));
}

bool collinear(int64_t ux, int64_t uy, int64_t vx, int64_t vy) { return ux * vy - uy * vx == 0; }

// Coordinate differences truncated to integers, bounded so that the
// products and sums of the integer tests cannot overflow.
int64_t intDiff(float to, float from)
{
    // Differences within 2^30 keep a product within 2^60 and two combined within 2^61, which int64
    // holds. Truncation also makes offsets under one unit count as 0.
    constexpr int64_t kBound = int64_t(1) << 30;
    return std::clamp<int64_t>(truncToInt(double(to) - from), -kBound, kBound);
}

} // namespace

RecognitionResult MulRecogniseEleShape_P(const RecognitionPoint *points, int32_t count)
{
    if (!points || count < 3)
        return strokara::makeRecognitionResult(RecognitionShapeNone);
    const float outline = static_cast<float>(CountLength_P(points, count));
    const float area = static_cast<float>(CountArea_1(points, count));
    // Length squared over area does not change with the size of a shape. For a full perimeter a
    // circle gives about 12.6, a square 16 and an equilateral triangle about 20.8.
    const float x = outline * outline / area;
    const BoundingRectangle bounds = ExternalRec_P(points, count);
    const QuadrangleRecord quad = LargestQuadrangle(points, count);
    const TriangleRecord triangle = LargestTriangle(points, count);
    const float sideA = static_cast<float>(distance(bounds.points[0], bounds.points[1]));
    const float sideB = static_cast<float>(distance(bounds.points[1], bounds.points[2]));
    const double tri = std::fabs(triangle.area - area) / area;
    const double rect = std::fabs(quad.area - area) / area;
    const double ext = std::fabs(area - sideA * sideB) / area;
    // The area test also rejects zero area, where the ratios above are infinite or NaN. A stroke
    // that fits both figures becomes a triangle because this test runs first.
    if (area > 550.0f && tri < 0.25 && x >= 16.5f && x < 50.0f)
        return regularisedTriangle(triangle);
    if (area > 550.0f && x < 50.0f && rect <= 0.15)
        return classifyQuadrangle(rect, ext, quad, bounds);
    return strokara::makeRecognitionResult(RecognitionShapeNone);
}

// The quadrangle decides which figure is meant. If a corner is too far from 90 degrees it keeps
// its own points; otherwise the corners come from the bounding rectangle, made square when
// adjacent sides are similar.
RecognitionRectangle JudgeRectangle(QuadrangleRecord quadrangle, BoundingRectangle rect)
{
    RecognitionQuadrangle corners;
    std::copy(quadrangle.points, quadrangle.points + 4, corners.points);
    RecognitionRectangle out;
    if (!cornersNearlyRight(corners, 20.0)) {
        std::copy(quadrangle.points, quadrangle.points + 4, out.points);
        out.rotation = quadrangle.area;
        return out;
    }
    out.rotation = rect.rotation;
    if (adjacentSidesNearlyEqual(corners, 20.0)) {
        const RecognitionQuadrangle square = squareOn(rect);
        std::copy(square.points, square.points + 4, out.points);
    } else {
        for (int k = 0; k < 4; ++k)
            out.points[k] = rect.points[(k + 1) % 4];
    }
    return out;
}

RecognitionTriangle JudgeRightAndIsoTri_1(RecognitionTriangle corners)
{
    return regularise(corners, TriangleRules{15.0, 15.0, 5.0, 10.0, true});
}

RecognitionTriangle JudgeRightAndIsoTri_2(RecognitionTriangle corners)
{
    return regularise(corners, TriangleRules{15.0, 30.0, 15.0, 20.0, false});
}

// Turns a figure whose rotation is within 5 degrees of 0 or +90 and returns others unchanged, -90
// included. At 93 degrees the turn is about 3, not 93.
RecognitionRectangle AdjusRecAndPal(RecognitionQuadrangle corners, double rotation)
{
    RecognitionRectangle out;
    std::copy(corners.points, corners.points + 4, out.points);
    out.rotation = rotation;
    const double degrees = rotation * 180.0 / kPi;
    double turn;
    if (std::fabs(degrees) < 5.0) {
        qCDebug(lcRecognition) << "the shape need to adjust to vertical!";
        turn = rotation;
    } else if (std::fabs(degrees - 90.0) < 5.0) {
        qCDebug(lcRecognition) << "the shape need to adjust to horizonal!";
        turn = rotation - kPi / 2.0;
    } else {
        return out;
    }
    // The corner with the smallest y stays fixed during the turn. The start value must exceed the
    // real y coordinates, or no corner would replace it.
    RecognitionPoint pivot{0.0f, 524287.0f};
    for (const RecognitionPoint &p : corners.points) {
        if (p.y < pivot.y)
            pivot = p;
    }
    const double cs = std::cos(turn), sn = std::sin(turn);
    for (RecognitionPoint &p : out.points) {
        const double dx = double(p.x) - pivot.x, dy = double(p.y) - pivot.y;
        p = makePoint(pivot.x + cs * dx - sn * dy, pivot.y + sn * dx + cs * dy);
    }
    out.rotation = 0.0;
    return out;
}

RecognitionPoint AdjustPoints(int32_t flag, RecognitionPoint point, double d)
{
    return flag ? makePoint(point.x, point.y + d) : makePoint(point.x + d, point.y);
}

float judgeTheta(RecognitionPoint a, RecognitionPoint b)
{
    return static_cast<float>(direction(a, b));
}

float intersectionAngle_1(RecognitionPoint a, RecognitionPoint b)
{
    return static_cast<float>(direction(a, b));
}

// Tries every triple, so cost grows with the cube of count: 100 points make 161,700 triangles.
// Equal areas keep the earliest triple; collinear points leave three copies of points[0] with area
// 0.
TriangleRecord FindMaxTriangle_P(const RecognitionPoint *points, int32_t count)
{
    TriangleRecord best{};
    if (!points || count <= 0)
        return best;
    std::fill(best.points, best.points + 3, points[0]);
    for (int32_t i = 0; i < count; ++i)
        for (int32_t j = i + 1; j < count; ++j)
            for (int32_t k = j + 1; k < count; ++k) {
                const double area = triangleArea_P(points[i], points[j], points[k]);
                if (area > best.area)
                    best = TriangleRecord{{points[i], points[j], points[k]}, area};
            }
    return best;
}

// Tries every set of four, 3,921,225 of them for 100 points. Corners are stored in input order, so
// the diagonal that splits the figure runs from points[0] to points[2]. Fewer than four points
// give area 0.
QuadrangleRecord quadrangleMax_P(const RecognitionPoint *points, int32_t count)
{
    QuadrangleRecord best{};
    if (!points || count < 4)
        return best;
    std::fill(best.points, best.points + 4, points[0]);
    for (int32_t i = 0; i < count; ++i)
        for (int32_t j = i + 1; j < count; ++j)
            for (int32_t k = j + 1; k < count; ++k)
                for (int32_t l = k + 1; l < count; ++l) {
                    const double area = triangleArea_P(points[i], points[j], points[k])
                        + triangleArea_P(points[i], points[k], points[l]);
                    if (area > best.area)
                        best = QuadrangleRecord{{points[i], points[j], points[k], points[l]}, area};
                }
    return best;
}

// Searches like quadrangleMax_P, but only among sets that JudgeFourPt_P rates 2. When none
// qualifies, all four corners are (0,0).
RecognitionQuadrangle recMax_P(const RecognitionPoint *points, int32_t count)
{
    RecognitionQuadrangle best{};
    if (!points || count < 4)
        return best;
    double bestArea = 0.0;
    for (int32_t i = 0; i < count; ++i)
        for (int32_t j = i + 1; j < count; ++j)
            for (int32_t k = j + 1; k < count; ++k)
                for (int32_t l = k + 1; l < count; ++l) {
                    if (JudgeFourPt_P(points[i], points[j], points[k], points[l]) != 2)
                        continue;
                    const double area = areaFourPt_P(points[i], points[j], points[k], points[l]);
                    if (area > bestArea) {
                        bestArea = area;
                        best = RecognitionQuadrangle{{points[i], points[j], points[k], points[l]}};
                    }
                }
    return best;
}

// Returns 1 when some three points are collinear, 2 when the corners at a and d are right, else 0.
// (0,0), (4,0), (4,3), (0,3) gives 2. Corners b and c are not tested, so moving c to (6,3) still
// gives 2.
int32_t JudgeFourPt_P(RecognitionPoint a, RecognitionPoint b, RecognitionPoint c,
                      RecognitionPoint d)
{
    const RecognitionPoint corners[4] = {a, b, c, d};
    static constexpr int kTriples[4][3] = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}};
    for (const auto &t : kTriples) {
        const RecognitionPoint p = corners[t[0]], q = corners[t[1]], r = corners[t[2]];
        if (collinear(intDiff(q.x, p.x), intDiff(q.y, p.y), intDiff(r.x, p.x), intDiff(r.y, p.y)))
            return 1;
    }
    const int64_t atA = intDiff(b.x, a.x) * intDiff(d.x, a.x) + intDiff(b.y, a.y) * intDiff(d.y, a.y);
    const int64_t atD = intDiff(c.x, d.x) * intDiff(a.x, d.x) + intDiff(c.y, d.y) * intDiff(a.y, d.y);
    return atA == 0 && atD == 0 ? 2 : 0;
}

// The right angle tested is the one at b. Repeated points give 1, since an empty step has a zero
// cross product.
int32_t JudgeThreePt_P(RecognitionPoint a, RecognitionPoint b, RecognitionPoint c)
{
    const int64_t ux = intDiff(b.x, a.x), uy = intDiff(b.y, a.y);
    const int64_t vx = intDiff(c.x, b.x), vy = intDiff(c.y, b.y);
    if (collinear(ux, uy, vx, vy))
        return 1;
    return ux * vx + uy * vy == 0 ? 2 : 0;
}

double triangleArea_P(RecognitionPoint a, RecognitionPoint b, RecognitionPoint c)
{
    return std::fabs((double(b.x) - a.x) * (double(c.y) - a.y)
                     - (double(c.x) - a.x) * (double(b.y) - a.y))
        / 2.0;
}

double areaFourPt_P(RecognitionPoint a, RecognitionPoint b, RecognitionPoint c,
                    RecognitionPoint d)
{
    return triangleArea_P(a, b, c) + triangleArea_P(a, c, d);
}

// Sums a fan of triangles from InnerPoint_P to each step of the path, without a step from last
// point to first. (0,0), (10,0), (10,10), (0,10) yields 75, and 100 once (0,0) is repeated at the
// end.
double CountArea_P(const RecognitionPoint *points, int32_t count)
{
    if (!points || count < 2)
        return 0.0;
    const RecognitionPoint centre = InnerPoint_P(points, count);
    double total = 0.0;
    for (int32_t i = 0; i + 1 < count; ++i)
        total += triangleArea_P(centre, points[i], points[i + 1]);
    return total;
}

// low and high are whole input points, replaced when either coordinate passes them, so the order
// of points matters: (5,1) then (2,9) returns (2,9). Without points the start values give
// (16383.5, 16383.5).
RecognitionPoint InnerPoint_P(const RecognitionPoint *points, int32_t count)
{
    RecognitionPoint low{32767.0f, 32767.0f}, high{0.0f, 0.0f};
    for (int32_t i = 0; points && i < count; ++i) {
        const RecognitionPoint p = points[i];
        if (p.x < low.x || p.y < low.y)
            low = p;
        if (p.x > high.x || p.y > high.y)
            high = p;
    }
    return makePoint((double(low.x) + high.x) / 2.0, (double(low.y) + high.y) / 2.0);
}

double disPoints(const RecognitionPoint *a, const RecognitionPoint *b)
{
    if (!a || !b)
        return 0.0;
    return distance(*a, *b);
}

// Distance of the point from the line a*x + b*y + c = 0. With 3, 4 and -10 the origin is 10 / 5 =
// 2 away.
double heightTri(int32_t a, int32_t b, int32_t c, RecognitionPoint point)
{
    const double norm = std::sqrt(double(a) * a + double(b) * b);
    if (norm == 0.0)
        return 0.0;
    return std::fabs(double(a) * point.x + double(b) * point.y + c) / norm;
}

void SaveLineAngle(const RecognitionPoint *points, int32_t count, double *out)
{
    for (int32_t i = 0; points && out && i < count; ++i)
        out[i] = LineAngle(points, i, count);
}

// Distance from b to the line through a with this slope, which must be finite: an infinite slope
// makes the quotient NaN.
double DisPtToLine(RecognitionPoint a, RecognitionPoint b, double slope)
{
    return std::fabs((double(b.x) - a.x) * slope - (double(b.y) - a.y))
        / std::sqrt(slope * slope + 1.0);
}

void ptCharater(double kCurv, double kSpeed, const RecognitionPoint *points, int32_t count,
                RecognitionPoint *out, int32_t *outCount)
{
    if (outCount)
        *outCount = 0;
    if (!points || !out || !outCount || count <= 0)
        return;
    std::vector<double> curvature(static_cast<size_t>(count)), speed(static_cast<size_t>(count));
    PtCurvature(points, count, curvature.data());
    Velocity(points, count, speed.data());
    for (int32_t i = 0; i < count; ++i)
        qCDebug(lcRecognition) << i << "curvature" << curvature[i] << "speed" << speed[i];
    std::vector<int32_t> indices(static_cast<size_t>(count));
    int32_t found = 0;
    FindInflexionPoint(kCurv, kSpeed, points, count, indices.data(), &found);
    for (int32_t k = 0; k < found; ++k)
        out[k] = points[indices[k]];
    *outCount = found;
}

// Each inner candidate is judged against its neighbours in the input list, even dropped ones, so a
// bend made of 9-degree steps loses all its inner points. Both ends are kept.
int32_t OptimizedInflexion_1(const RecognitionPoint *points, const int32_t *indices,
                             int32_t count, int32_t *out)
{
    if (!points || !indices || !out || count <= 0)
        return 0;
    int32_t written = 0;
    out[written++] = indices[0];
    for (int32_t k = 1; k + 1 < count; ++k) {
        const RecognitionPoint a = points[indices[k - 1]], b = points[indices[k]],
                               c = points[indices[k + 1]];
        if (turnOfDirections(a, b, c) >= 10.0)
            out[written++] = indices[k];
    }
    if (count > 1)
        out[written++] = indices[count - 1];
    return written;
}

int32_t OptimizedInflexion_2(const RecognitionPoint *points, const int32_t *indices,
                             int32_t count, int32_t *out, double minLength, double minAngle)
{
    if (!points || !indices || !out || count <= 0)
        return 0;
    std::vector<int32_t> kept{indices[0]};
    // Distance is measured from the last kept candidate. With minLength 10 and points at x 0, 4,
    // 12 and 15, those kept are 0, 12 and 15, the last one regardless of spacing.
    for (int32_t k = 1; k < count; ++k) {
        if (k == count - 1 || distance(points[indices[k]], points[kept.back()]) >= minLength)
            kept.push_back(indices[k]);
    }
    int32_t written = 0;
    out[written++] = kept.front();
    for (size_t k = 1; k + 1 < kept.size(); ++k) {
        if (turnOfDirections(points[kept[k - 1]], points[kept[k]], points[kept[k + 1]])
            >= minAngle) {
            qCDebug(lcRecognition) << "turning point" << kept[k];
            out[written++] = kept[k];
        }
    }
    // The end is left out when the last turning point already lies on it. The written > 1
    // condition exempts the start, so a closed stroke keeps both ends.
    if (kept.size() > 1 && !(written > 1 && samePoint(points[out[written - 1]], points[kept.back()])))
        out[written++] = kept.back();
    return written;
}

// A run of consecutive indices shrinks to its last one: 3, 4, 5, 9 becomes 5, 9. Widening to int64
// keeps the + 1 from overflowing.
int32_t CombinePoint(const RecognitionPoint *, const int32_t *list, int32_t count, int32_t *out)
{
    if (!list || !out || count <= 0)
        return 0;
    int32_t written = 0;
    for (int32_t k = 0; k < count; ++k) {
        if (written > 0 && int64_t(list[k]) == int64_t(list[k - 1]) + 1)
            out[written - 1] = list[k];
        else
            out[written++] = list[k];
    }
    return written;
}

void ChaPtTangentDif(const RecognitionPoint *points, int32_t count, int32_t first, int32_t end,
                     int32_t *out, double limit)
{
    if (!points || !out || count <= 0)
        return;
    first = std::clamp(first, 0, count);
    end = std::clamp(end, 0, count);
    for (int32_t i = first; i < end; ++i) {
        // 180 stands for going straight on. Stroke ends and one-point spans keep it, so limits up
        // to 180 do not flag them.
        double value = 180.0;
        if (end - first > 1 && i > 0 && i + 1 < count) {
            const double difference =
                std::fabs(LineAngle(points, i, count) - LineAngle(points, i - 1, count));
            const double dot = (double(points[i].x) - points[i - 1].x) * (double(points[i + 1].x) - points[i].x)
                + (double(points[i].y) - points[i - 1].y) * (double(points[i + 1].y) - points[i].y);
            // A positive dot product means the stroke still runs forward, so a tangent change of
            // 30 degrees gives 150. Otherwise the change itself is the value.
            value = dot > 0.0 ? 180.0 - difference : difference;
        }
        out[i] = value < limit ? 1 : 0;
        if (out[i])
            qCDebug(lcRecognition) << "tangent turn at" << i << value;
    }
}

// Neighbouring list entries bound half-open spans. At limit 165 a forward tangent change above 15
// degrees is logged; the flags stay in the scratch array.
void DetectInflexionSecond(const RecognitionPoint *points, int32_t count, int32_t listCount,
                           const int32_t *list)
{
    if (!points || !list || count <= 0)
        return;
    std::vector<int32_t> scratch(static_cast<size_t>(count));
    for (int32_t k = 0; k + 1 < listCount; ++k)
        ChaPtTangentDif(points, count, list[k], list[k + 1], scratch.data(), 165.0);
}

// Least-squares fit of y on x, with first and end both included, so end must be below the array
// length. Points (0,1), (1,3), (2,5) give b = (39 - 27) / 6 = 2 and a = (9 - 6) / 3 = 1.
FittedLine FittingLine(const RecognitionPoint *points, int32_t first, int32_t end)
{
    if (!points || end < first || first < 0)
        return FittedLine{0.0, 0.0};
    const double n = end - first + 1;
    double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
    for (int32_t i = first; i <= end; ++i) {
        sx += points[i].x;
        sy += points[i].y;
        sxx += double(points[i].x) * points[i].x;
        sxy += double(points[i].x) * points[i].y;
    }
    const double denominator = n * sxx - sx * sx;
    // Equal x values, or a single point, have no finite slope. Infinite b then marks a vertical
    // line whose x is in a, the form TwoEquationIntersection expects.
    if (denominator == 0.0)
        return FittedLine{sx / n, std::numeric_limits<double>::infinity()};
    const double b = (n * sxy - sx * sy) / denominator;
    const double a = (sy - b * sx) / n;
    double residual = 0.0;
    for (int32_t i = first; i <= end; ++i) {
        const double r = points[i].y - (a + b * points[i].x);
        residual += r * r;
    }
    qCDebug(lcRecognition) << "fitted line from" << points[first].x << a + b * points[first].x
                           << "to" << points[end].x << a + b * points[end].x << "residual"
                           << residual;
    return FittedLine{a, b};
}

RecognitionPoint TwoEquationIntersection(FittedLine line1, FittedLine line2)
{
    if (std::isinf(line1.b) && std::isinf(line2.b))
        return makePoint(std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::infinity());
    if (std::isinf(line1.b))
        return makePoint(line1.a, line2.a + line2.b * line1.a);
    if (std::isinf(line2.b))
        return makePoint(line2.a, line1.a + line1.b * line2.a);
    // Lines (1, 2) and (7, -1) meet at x = 6 / 3 = 2, y = 5. Parallel lines divide by zero and
    // yield an infinite or NaN point, so test the result before use.
    const double x = (line2.a - line1.a) / (line1.b - line2.b);
    return makePoint(x, line1.a + line1.b * x);
}

float intersectionAngle(RecognitionPoint a, RecognitionPoint b)
{
    return static_cast<float>(direction(a, b));
}

float CountAngle(int32_t slot, RecognitionPoint p, RecognitionPoint q)
{
    const strokara::StrokeMemory &memory = strokara::StrokeMemory::current();
    if (slot < 1 || slot >= strokara::StrokeMemory::kSlots || memory.pointsSave[slot - 1].empty())
        return 0.0f;
    const std::vector<RecognitionPoint> &previous = memory.pointsSave[slot - 1];
    double difference = std::fabs(direction(previous.front(), previous.back()) - direction(p, q));
    // Directions 85 and -85 differ by 170, but the lines are 10 degrees apart; folding at 90 gives
    // that acute angle.
    if (difference > 90.0)
        difference = 180.0 - difference;
    return static_cast<float>(difference);
}

// Places the head's base at (a - 1) / a of the way from p to q. For p (0,0), q (100,0), a 5 and
// length 100 that is x = 80, with corners 5.77 to each side. Depth follows the points, width
// follows length.
RecognitionArrow OutputArrow(double a, double length, RecognitionPoint p, RecognitionPoint q)
{
    if (a == 0.0)
        return RecognitionArrow{p, q, q, q};
    const double t = (a - 1.0) / a;
    const double hx = p.x + (double(q.x) - p.x) * t, hy = p.y + (double(q.y) - p.y) * t;
    const double dx = double(q.x) - p.x, dy = double(q.y) - p.y;
    const double shaft = std::sqrt(dx * dx + dy * dy);
    const double half = length / (2.0 * std::sqrt(3.0) * a);
    const double nx = shaft > 0.0 ? -dy / shaft : 0.0, ny = shaft > 0.0 ? dx / shaft : 0.0;
    return RecognitionArrow{p, q, makePoint(hx + half * nx, hy + half * ny),
                            makePoint(hx - half * nx, hy - half * ny)};
}

// Angle between the directed steps a to b and c to d, from 0 to 180. Swapping c and d turns 30
// into 150, as nothing is folded here, unlike in CountAngle.
float IntersectionTwoLine(RecognitionPoint a, RecognitionPoint b, RecognitionPoint c,
                          RecognitionPoint d)
{
    const double ux = double(b.x) - a.x, uy = double(b.y) - a.y;
    const double vx = double(d.x) - c.x, vy = double(d.y) - c.y;
    const double norms = length(ux, uy) * length(vx, vy);
    if (norms == 0.0)
        return 0.0f;
    return static_cast<float>(std::acos(std::clamp((ux * vx + uy * vy) / norms, -1.0, 1.0)) * 180.0
                              / kPi);
}
