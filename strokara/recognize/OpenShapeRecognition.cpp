/*
 * Finds corners in a freehand stroke and decides whether it is a line, a fold line or, with the
 * stroke before it, an arrow. RecogniseCurveFoldLine gathers candidates by curvature and by turn
 * angle, merges and thins them, and builds its result from what is left. RecogniseMulStrokes runs
 * that on the current stroke and then tests the line in the previous slot of StrokeMemory as a
 * shaft. Both strokes and the earlier shape result must be stored there beforehand. Fold-line
 * points are heap-allocated and belong to whoever holds the result.
 */
#include "strokara/recognize/OpenShapeRecognition.h"

#include "strokara/recognize/ClosedShapeRecognition.h"
#include "strokara/recognize/RecognitionGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace strokara::recognition;

namespace {

constexpr double kCoarseStep = 7.199999809265137; // the float 7.2
constexpr double kFineHalfWidth = 3.5999999046325684;
constexpr double kFineStep = 0.2;
constexpr double kNoDistance = 2147483647.0;

// The straightness a line stroke needs, as its chord over its open path
// length, to carry a fold-line arrowhead: 0.5 for chords under 150 units,
// 0.9 for longer ones.
constexpr double kShortShaftStraightness = 0.5;
constexpr double kLongShaftStraightness = 0.9;

// Sums the perpendicular distances of points first to last, both included, from the line through
// points[index] at the given angle. A lower cost means a better tangent.
double lineCost(const RecognitionPoint *points, int32_t index, int32_t first, int32_t last,
                double degrees)
{
    const RecognitionPoint origin = points[index];
    double cost = 0.0;
    // A vertical line has no finite slope, so its distance is the plain difference in x.
    if (degrees == 90.0) {
        for (int32_t k = first; k <= last; ++k)
            cost += std::fabs(double(points[k].x) - origin.x);
        return cost;
    }
    const double m = std::tan(degrees * kPi / 180.0);
    const double norm = std::sqrt(m * m + 1.0);
    for (int32_t k = first; k <= last; ++k)
        cost += std::fabs(m * (double(points[k].x) - origin.x) - (double(points[k].y) - origin.y))
            / norm;
    return cost;
}

// Angle in degrees between two vectors, the dot product truncated to an
// integer; 0 when one of them is empty.
double truncatedTurn(double ux, double uy, double vx, double vy)
{
    const double norms = length(ux, uy) * length(vx, vy);
    if (norms == 0.0)
        return 0.0;
    // Truncation matters for short vectors: (1, 0) and (0.9, 0.1) have the dot product 0.9, which
    // becomes 0 and reads as a 90 degree turn. The clamp keeps rounding errors inside the domain
    // of acos.
    const double dot = std::trunc(ux * vx + uy * vy);
    return std::acos(std::clamp(dot / norms, -1.0, 1.0)) * 180.0 / kPi;
}

// Unlike CountLength_P, this leaves out the way back from the last point to the first. Fewer than
// two points give 0.
double openLength(const std::vector<RecognitionPoint> &points)
{
    double total = 0.0;
    for (size_t i = 1; i < points.size(); ++i)
        total += distance(points[i - 1], points[i]);
    return total;
}

RecognitionResult arrowResult(const RecognitionArrow &arrow)
{
    qCDebug(lcRecognition) << "the shape is an arrow!";
    RecognitionResult result = strokara::makeRecognitionResult(RecognitionShapeArrow);
    result.output.arrow = arrow;
    return result;
}

} // namespace

double LineAngle(const RecognitionPoint *points, int32_t index, int32_t count)
{
    if (!points || count <= 0 || index < 0 || index >= count)
        return 0.0;
    // The window is up to five points, two on each side, and is cut off at the stroke's ends:
    // index 0 uses points 0 to 2. The 64-bit sum below cannot overflow for a large index.
    const int32_t first = std::max(0, index - 2);
    const int32_t last = int32_t(std::min<int64_t>(count - 1, int64_t(index) + 2));

    double best = 0.0;
    double bestCost = 2147483647.0;
    for (double phi = 0.0; phi < 180.0; phi += kCoarseStep) {
        const double cost = lineCost(points, index, first, last, phi);
        if (cost < bestCost) {
            bestCost = cost;
            best = phi;
        }
    }
    const double low = best - kFineHalfWidth, high = best + kFineHalfWidth;
    double result = best;
    for (int k = 0;; ++k) {
        // Computing each angle from k avoids adding up rounding errors, and the small tolerance
        // below keeps a last step that rounding pushed just past the bound.
        const double phi = low + k * kFineStep;
        if (phi > high + 1e-9)
            break;
        const double cost = lineCost(points, index, first, last, phi);
        // The coarse cost still stands as the mark to beat, so the coarse angle is kept unless a
        // fine one is strictly better.
        if (cost < bestCost) {
            bestCost = cost;
            result = phi;
        }
    }
    return result;
}

// Takes curvature as the change of LineAngle per unit of distance, in degrees. Inner points
// compare their two neighbours: angles of 10 and 40 with the neighbours 6 apart give 5. The first
// and last point use their single neighbour. The returned means separate bends of opposite sign,
// so each can be judged against its own average.
CurvatureMeans PtCurvature(const RecognitionPoint *points, int32_t count, double *curvature)
{
    CurvatureMeans means{0.0f, 0.0f};
    if (!points || !curvature || count <= 0)
        return means;
    std::vector<double> theta(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        theta[i] = LineAngle(points, i, count);
    if (count == 1) {
        curvature[0] = 0.0;
        return means;
    }
    const double d01 = distance(points[0], points[1]);
    curvature[0] = d01 == 0.0 ? 0.0 : (theta[0] - theta[1]) / d01;
    for (int32_t i = 1; i + 1 < count; ++i) {
        // A repeated point carries no direction of its own and counts as flat.
        if (samePoint(points[i], points[i - 1])) {
            curvature[i] = 0.0;
            continue;
        }
        double span = distance(points[i - 1], points[i + 1]);
        // The neighbours coincide when the stroke doubles back on itself; a span of 1 avoids
        // dividing by zero and keeps the angle difference.
        if (span == 0.0) {
            qCDebug(lcRecognition) << "ERROR: two points is equal!";
            span = 1.0;
        }
        curvature[i] = (theta[i + 1] - theta[i - 1]) / span;
    }
    const double dLast = distance(points[count - 2], points[count - 1]);
    curvature[count - 1] = dLast == 0.0 ? 0.0 : (theta[count - 1] - theta[count - 2]) / dLast;

    double positive = 0.0, negative = 0.0;
    int positiveCount = 0, negativeCount = 0;
    // The means skip the first two and last three points, so fewer than six points leave both at
    // 0. A curvature of exactly 0 counts on both sides and pulls both means towards 0.
    for (int32_t i = 2; i <= count - 4; ++i) {
        if (curvature[i] >= 0.0) {
            positive += curvature[i];
            ++positiveCount;
        }
        if (curvature[i] <= 0.0) {
            negative += curvature[i];
            ++negativeCount;
        }
    }
    means.positive = positiveCount ? static_cast<float>(positive / positiveCount) : 0.0f;
    means.negative = negativeCount ? static_cast<float>(negative / negativeCount) : 0.0f;
    return means;
}

// Uses the distance from the previous point as speed. The mean divides by the full count, although
// the two ends and repeated points add nothing to the sum: four points 6 apart give 12 / 4 = 3.
SpeedMean Velocity(const RecognitionPoint *points, int32_t count, double *speed)
{
    if (!points || !speed || count <= 0)
        return SpeedMean{0.0, double(std::max(count, 0))};
    std::fill(speed, speed + count, 0.0);
    // The ends get a fixed high value, which is left out of the sum.
    speed[0] = 1000.0;
    double sum = 0.0;
    for (int32_t i = 1; i + 1 < count; ++i) {
        if (!samePoint(points[i], points[i - 1])) {
            speed[i] = distance(points[i], points[i - 1]);
            sum += speed[i];
        }
    }
    if (count >= 2 && !samePoint(points[count - 1], points[count - 2]))
        speed[count - 1] = 1000.0;
    return SpeedMean{sum / count, double(count)};
}

// Writes the first index, the inner points that bend more than average and are slow enough, and
// the last index, in rising order. `indices` needs room for `count` entries.
void FindInflexionPoint(double kCurv, double kSpeed, const RecognitionPoint *points,
                        int32_t count, int32_t *indices, int32_t *indexCount)
{
    // Cleared first so that the early return below also leaves a defined count.
    if (indexCount)
        *indexCount = 0;
    if (!points || !indices || !indexCount || count <= 0)
        return;
    std::vector<double> curvature(static_cast<size_t>(count));
    std::vector<double> speed(static_cast<size_t>(count));
    const CurvatureMeans means = PtCurvature(points, count, curvature.data());
    const SpeedMean speedMean = Velocity(points, count, speed.data());
    // A speed factor of 0 puts no limit on the speed.
    double speedLimit = kSpeed == 0.0 ? std::numeric_limits<double>::infinity()
                                      : speedMean.mean / kSpeed;
    // A NaN limit would fail every comparison and drop all inner candidates, so it is treated as
    // no limit.
    if (std::isnan(speedLimit))
        speedLimit = std::numeric_limits<double>::infinity();

    int32_t written = 0;
    indices[written++] = 0;
    // Four points at each end are passed over as candidates, so strokes of fewer than nine points
    // yield just their ends.
    for (int32_t j = 4; j <= count - 5; ++j) {
        // With a factor of 1 and means of 2 and -1, curvatures of 3 and -1.5 qualify but 1 does
        // not. The strict comparison means an entirely flat stroke, with both means 0, yields
        // nothing.
        const bool bends = curvature[j] > kCurv * means.positive
            || curvature[j] < kCurv * means.negative;
        if (bends && speed[j] < speedLimit)
            indices[written++] = j;
    }
    if (count > 1)
        indices[written++] = count - 1;
    *indexCount = written;
}

// Marks the middle of three consecutive points where the direction turns by more than 15 degrees.
// This looks at raw steps, so it can catch sharp corners close to the ends that FindInflexionPoint
// passes over.
int32_t FindInflexionByDif(const RecognitionPoint *points, int32_t count, int32_t *indices)
{
    if (!points || !indices)
        return 0;
    int32_t written = 0;
    for (int32_t k = 0; k + 2 < count; ++k) {
        const double ux = double(points[k + 1].x) - points[k].x;
        const double uy = double(points[k + 1].y) - points[k].y;
        const double vx = double(points[k + 2].x) - points[k + 1].x;
        const double vy = double(points[k + 2].y) - points[k + 1].y;
        // A repeated point gives an empty vector with no direction, so the triple is skipped.
        if (length(ux, uy) == 0.0 || length(vx, vy) == 0.0)
            continue;
        if (truncatedTurn(ux, uy, vx, vy) > 15.0)
            indices[written++] = k + 1;
    }
    return written;
}

// Returns the sorted union without duplicates: {0, 5, 9} and {5, 7} give {0, 5, 7, 9}. `out` needs
// room for both counts together, and may be one of the inputs because the merge happens in a
// separate vector.
int32_t ComInflexion(const int32_t *listA, int32_t countA, const int32_t *listB, int32_t countB,
                     int32_t *out)
{
    if (!out)
        return 0;
    std::vector<int32_t> merged;
    if (listA && countA > 0)
        merged.insert(merged.end(), listA, listA + countA);
    if (listB && countB > 0)
        merged.insert(merged.end(), listB, listB + countB);
    std::sort(merged.begin(), merged.end());
    merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
    std::copy(merged.begin(), merged.end(), out);
    return static_cast<int32_t>(merged.size());
}

// Reduces sorted candidates to real corners in two passes, first by spacing and then by turn
// angle. The first candidate always stays, so the result for valid input has at least one entry.
int32_t OptimizedInflexion(const RecognitionPoint *points, const int32_t *indices, int32_t count,
                           int32_t *out, double minLength, double minAngle)
{
    if (!points || !indices || !out || count <= 0)
        return 0;
    // Thin: drop candidates that stand too close to the last one kept.
    std::vector<int32_t> kept{indices[0]};
    for (int32_t k = 1; k < count; ++k) {
        // The last candidate is kept however close it is, because it marks the end of the stroke.
        if (k == count - 1 || distance(points[indices[k]], points[kept.back()]) >= minLength)
            kept.push_back(indices[k]);
    }
    // Turn test on the inner kept candidates.
    int32_t written = 0;
    out[written++] = kept.front();
    for (size_t k = 1; k + 1 < kept.size(); ++k) {
        // The neighbours come from the thinned list, not from the accepted corners, so a candidate
        // rejected for its angle still shapes the turn at the next one.
        const RecognitionPoint a = points[kept[k - 1]], b = points[kept[k]], c = points[kept[k + 1]];
        const double turn = truncatedTurn(double(b.x) - a.x, double(b.y) - a.y, double(c.x) - b.x,
                                          double(c.y) - b.y);
        if (turn > minAngle)
            out[written++] = kept[k];
    }
    // The end is left out when it coincides with the last accepted corner. With just the start
    // written it is added regardless, so a stroke that returns to its start still has two entries.
    if (kept.size() > 1 && !(written > 1 && samePoint(points[out[written - 1]], points[kept.back()])))
        out[written++] = kept.back();
    return written;
}

// Two remaining indices mean no corner and give a line; three or more give a fold line, and fewer
// than two give no shape.
RecognitionResult RecogniseCurveFoldLine(const RecognitionPoint *points, int32_t count)
{
    RecognitionResult result = strokara::makeRecognitionResult(RecognitionShapeNone);
    if (!points || count <= 0)
        return result;
    const size_t n = static_cast<size_t>(count);
    // The merged list can hold every index from both detectors, hence twice the point count.
    std::vector<int32_t> byCurvature(n), byTurn(n), merged(2 * n), turning(2 * n);
    int32_t curvatureCount = 0;
    // The speed factor 0 switches the speed test off, so curvature alone decides.
    FindInflexionPoint(1.0, 0.0, points, count, byCurvature.data(), &curvatureCount);
    const int32_t turnCount = FindInflexionByDif(points, count, byTurn.data());
    const int32_t mergedCount = ComInflexion(byCurvature.data(), curvatureCount, byTurn.data(),
                                             turnCount, merged.data());
    const int32_t e = OptimizedInflexion(points, merged.data(), mergedCount, turning.data(), 15.0,
                                         15.0);
    if (e < 2)
        return result;
    if (e == 2) {
        result = strokara::makeRecognitionResult(RecognitionShapeLine);
        result.output.line = {points[0], points[count - 1]};
        return result;
    }
    // The array passes into the result and is freed through releaseShapeMemory.
    auto *foldPoints = new RecognitionPoint[static_cast<size_t>(e)];
    for (int32_t k = 0; k + 1 < e; ++k)
        foldPoints[k] = points[turning[k]];
    // The last entry is taken from the stroke's end directly, whatever index the thinning left
    // there.
    foldPoints[e - 1] = points[count - 1];
    // A stroke of more than 30 points with at least four fold points is closed when its ends are
    // less than 35 units apart, by snapping the last fold point onto the first.
    if (count > 30 && e > 3 && static_cast<float>(distance(points[0], points[count - 1])) < 35.0f)
        foldPoints[e - 1] = points[0];
    result = strokara::makeRecognitionResult(RecognitionShapeFoldLine);
    result.output.curve = {foldPoints, e};
    return result;
}

// Tests whether the strokes in `slot` and the slot before it, chained together, have the
// proportions of an arrow. It returns 0 for an arrow and 1 for anything else, including unusable
// input.
int32_t RecogniseArrow(const strokara::StrokeMemory &memory, int32_t slot, int32_t join)
{
    if (slot < 1 || slot >= strokara::StrokeMemory::kSlots || join < 0 || join > 3)
        return 1;
    const std::vector<RecognitionPoint> &current = memory.pointsSave[slot];
    const std::vector<RecognitionPoint> &previous = memory.pointsSave[slot - 1];
    if (current.empty() || previous.empty())
        return 1;

    std::vector<RecognitionPoint> outline;
    outline.reserve(current.size() + previous.size());
    // `join` tells which ends meet: 0 start to start, 1 previous start to current end, 2 previous
    // end to current start, 3 end to end. Each case orders and reverses the strokes so that the
    // meeting ends become neighbours and the outline has no false jump there.
    switch (join) {
    case 0:
        outline.assign(current.rbegin(), current.rend());
        outline.insert(outline.end(), previous.begin(), previous.end());
        break;
    case 1:
        outline.assign(current.begin(), current.end());
        outline.insert(outline.end(), previous.begin(), previous.end());
        break;
    case 2:
        outline.assign(previous.begin(), previous.end());
        outline.insert(outline.end(), current.begin(), current.end());
        break;
    default:
        outline.assign(previous.begin(), previous.end());
        outline.insert(outline.end(), current.rbegin(), current.rend());
        break;
    }
    const int32_t count = static_cast<int32_t>(outline.size());
    const double total = CountLength_P(outline.data(), count);
    const BoundingRectangle bounds = ExternalRec_P(outline.data(), count);
    const float a = static_cast<float>(distance(bounds.points[0], bounds.points[1]));
    const float b = static_cast<float>(distance(bounds.points[1], bounds.points[2]));
    // A flat box would make the divisions below fail.
    if (a <= 0.0f || b <= 0.0f)
        return 1;
    const double ratio = std::max(double(a) / b, double(b) / a);
    const double u = total < 150.0 ? 1.0 : (total <= 250.0 ? 1.7000000476837158 : 2.0);
    const double v = total < 150.0 ? 10.0 : 15.0;
    // A chain of length 200 in an 80 x 20 box passes: its ratio 4 is above 1.7, and 40000 / 1600 =
    // 25 is above 15. Under a length of 150 the box just has to be unequal-sided and the second
    // value above 10. A ratio of 35 or more is too flat.
    if (ratio > u && total * total / (double(a) * b) > v && ratio < 35.0) {
        qCDebug(lcRecognition) << "the shape is an arrow";
        return 0;
    }
    return 1;
}

// Finds the inner fold point closest to either a or b, leaving out the fold line's own ends. Side
// 0 stands for a and side 1 for b; equal distances go to b. An unusable fold line gives index 0,
// side 1.
NearestPoint NearestInflexion(RecognitionPoint a, RecognitionPoint b, RecognitionResult foldLine)
{
    const RecognitionCurve &curve = foldLine.output.curve;
    if (foldLine.type != RecognitionShapeFoldLine || !curve.points || curve.count < 3)
        return NearestPoint{0.0f, 1.0f};
    double nearestA = kNoDistance, nearestB = kNoDistance;
    int32_t indexA = 0, indexB = 0;
    for (int32_t k = 1; k <= curve.count - 2; ++k) {
        const double da = distance(curve.points[k], a), db = distance(curve.points[k], b);
        if (da < nearestA) {
            nearestA = da;
            indexA = k;
        }
        if (db < nearestB) {
            nearestB = db;
            indexB = k;
        }
    }
    if (nearestB > nearestA)
        return NearestPoint{float(indexA), 0.0f};
    return NearestPoint{float(indexB), 1.0f};
}

// Builds an arrow from a to its tip b, with the head's base 20 units back from the tip and its
// corners 10 units to each side. For (0, 0) to (100, 0) and length 100, t is 0.8, the base is (80,
// 0) and the corners are (80, -10) and (80, 10). Lengths under 20 put the base behind a.
RecognitionArrow OutputArrow_1(double length, RecognitionPoint a, RecognitionPoint b)
{
    const double t = length > 0.0 ? (length - 20.0) / length : 0.0;
    const double hx = a.x + (double(b.x) - a.x) * t;
    const double hy = a.y + (double(b.y) - a.y) * t;
    double nx = 1.0, ny = 0.0;
    // The slope is undefined for a vertical shaft, which keeps the horizontal normal set above.
    if (a.x != b.x) {
        const double l = (double(a.y) - b.y) / (double(a.x) - b.x);
        const double norm = std::sqrt(l * l + 1.0);
        nx = l / norm;
        ny = -1.0 / norm;
    }
    return RecognitionArrow{a, b, makePoint(hx + 10.0 * nx, hy + 10.0 * ny),
                            makePoint(hx - 10.0 * nx, hy - 10.0 * ny)};
}

// The absolute value ignores which way the lines run, so the angle lies between 0 and 90 degrees:
// directions 170 degrees apart give 10. An empty line gives 0.
float IntersectionTwoLineFab(RecognitionPoint a, RecognitionPoint b, RecognitionPoint c,
                             RecognitionPoint d)
{
    const double ux = double(b.x) - a.x, uy = double(b.y) - a.y;
    const double vx = double(d.x) - c.x, vy = double(d.y) - c.y;
    const double norms = length(ux, uy) * length(vx, vy);
    if (norms == 0.0)
        return 0.0f;
    const double cosine = std::min(1.0, std::fabs(ux * vx + uy * vy) / norms);
    return static_cast<float>(std::acos(cosine) * 180.0 / kPi);
}

double DisTwoPoint(RecognitionPoint a, RecognitionPoint b) { return distance(a, b); }

// Treats the current stroke as a possible arrowhead on the line in the slot before it. A head that
// is a single line must meet the shaft end to end, while a fold line must have an inner corner
// near one of the shaft's ends. Where the strokes do not belong together, `keep` decides between
// the incoming result and the new one.
RecognitionResult RecogniseMulStrokes(const RecognitionPoint *points, int32_t count,
                                      const int32_t *history, int32_t slot,
                                      RecognitionResult incoming)
{
    RecognitionResult whole = RecogniseCurveFoldLine(points, count);
    // An incoming line wins over the new result, whose fold points must then be released;
    // otherwise ownership of `whole` goes to the caller.
    auto keep = [&]() {
        if (incoming.type == RecognitionShapeLine) {
            strokara::releaseShapeMemory(whole);
            return incoming;
        }
        return whole;
    };
    // The arrow replaces `whole`, so its fold points are released first.
    auto arrow = [&](const RecognitionArrow &shape) {
        strokara::releaseShapeMemory(whole);
        return arrowResult(shape);
    };

    const strokara::StrokeMemory &memory = strokara::StrokeMemory::current();
    if (!points || count <= 0 || !history || slot <= 0 || slot >= strokara::StrokeMemory::kSlots)
        return keep();
    const std::vector<RecognitionPoint> &previous = memory.pointsSave[slot - 1];
    // The previous shape is read as a line below, so its recorded code is checked before that.
    if (previous.empty() || history[slot - 1] != 8)
        return keep();

    const RecognitionPoint p0 = previous.front(), pm = previous.back();
    const RecognitionPoint c0 = points[0], cn = points[count - 1];
    const RecognitionLine shaft = memory.shapeResult[slot - 1].output.line;

    if (whole.type == RecognitionShapeLine) {
        // The order matches the join codes RecogniseArrow expects. Joins 0 and 1 touch the shaft's
        // start, 2 and 3 its end.
        const double ends[4] = {distance(p0, c0), distance(p0, cn), distance(pm, c0),
                                distance(pm, cn)};
        const int join = int(std::min_element(std::begin(ends), std::end(ends)) - std::begin(ends));
        // Written as a negation so that a NaN distance also counts as too far.
        if (!(ends[join] < 35.0))
            return keep();
        const double lenP = distance(p0, pm), lenC = distance(c0, cn);
        const double outline = CountLength_P(points, count);
        // The outline includes the way back, so a straight stroke has an outline of twice its
        // chord and a quotient of 1. A long or clearly bent head stroke may stand at up to 90
        // degrees to the shaft, others at less than 80.
        const double limit =
            (outline - lenC > 100.0 || static_cast<float>(outline / (2.0 * lenC)) > 1.2f) ? 90.0
                                                                                         : 80.0;
        if (RecogniseArrow(memory, slot, join) != 0)
            return whole;
        const double r = lenP / lenC;
        // Longer shafts need relatively shorter heads: a shaft of 90 with a head of 60 passes at
        // 1.5, but a shaft of 120 needs a head shorter than 40.
        const bool proportion = r < 16.0 && (lenP < 100.0 ? r > 1.2000000476837158 : r > 3.0);
        if (!proportion)
            return whole;
        const bool atStart = join <= 1;
        const double theta = atStart ? IntersectionTwoLineFab(shaft.end, shaft.start, c0, cn)
                                     : IntersectionTwoLineFab(shaft.start, shaft.end, c0, cn);
        const RecognitionPoint tip = atStart ? shaft.start : shaft.end;
        const RecognitionPoint far = atStart ? shaft.end : shaft.start;
        // Below 15 degrees the second stroke runs along the shaft rather than across it. The tip
        // is the shaft end where the strokes meet.
        if (theta > 15.0 && lenP > 35.0 && theta < limit)
            return arrow(OutputArrow_1(lenP, far, tip));
        return whole;
    }

    if (whole.type == RecognitionShapeFoldLine && whole.output.curve.count <= 5) {
        const NearestPoint nearest = NearestInflexion(p0, pm, whole);
        // A fold line has at least three points, so the search above yields a valid inner index.
        const RecognitionPoint corner = whole.output.curve.points[static_cast<int>(nearest.index)];
        const double chord = distance(p0, pm);
        // The shaft's straightness: its chord against its open path.
        const double path = openLength(previous);
        const double q = path > 0.0 ? chord / path : 0.0;
        // A chord of 100 over a path of 160 gives 0.625 and passes the short limit; at a chord of
        // 200 the path must stay under about 222.
        const bool straight = chord > 15.0 && q < 15.0
            && q > (chord < 150.0 ? kShortShaftStraightness : kLongShaftStraightness);
        // Side 0 means the corner lies nearest the shaft's start, so the arrow points there and
        // the saved line is passed in reverse.
        if (nearest.side == 0.0f) {
            if (!(distance(corner, p0) < 35.0))
                return keep();
            if (!straight)
                return whole;
            return arrow(OutputArrow_1(chord, shaft.end, shaft.start));
        }
        if (!(distance(corner, pm) < 35.0))
            return keep();
        if (!straight)
            return whole;
        return arrow(OutputArrow_1(chord, shaft.start, shaft.end));
    }
    // Reached when the stroke has no shape of its own or folds into more than five points.
    return keep();
}
