/*
 * Lays dabs along straight segments, and draws ellipses and arcs by first turning them into point
 * lists. CreateArc samples the curve, processEllipsesWithCenter and processArcWithCenter choose
 * the number of samples, and processLineWithType joins the samples into segments and fills each
 * one. Sizes that are zero, negative or not a number give an empty list.
 */
#include "strokara/recognize/LineProcess.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;
// No segment or outline is laid with more dabs than this, so absurd sizes
// cannot exhaust memory.
constexpr int64_t kMaxDabs = int64_t(1) << 20;

int64_t dabsOnSegment(QPointF p, QPointF q)
{
    const double d = std::hypot(q.x() - p.x(), q.y() - p.y()) + 1.0;
    // The length plus one is at least 1, so this fails just for NaN coordinates, and such a
    // segment gets no dabs. An infinite length passes and is capped below.
    if (!(d >= 1.0))
        return 0;
    return std::min<int64_t>(kMaxDabs, static_cast<int64_t>(std::min(d, double(kMaxDabs))));
}

void laySegment(std::vector<LPPoint> &dabs, QPointF p, QPointF q, float pointSize)
{
    const int64_t m = dabsOnSegment(p, q);
    for (int64_t k = 0; k < m; ++k) {
        // t stays below 1, so q gets no dab here; in a polyline the next segment starts with it,
        // which avoids a double dab at the joint. A length of 10 gives 11 dabs spaced 10/11 apart,
        // and a zero-length segment gives one.
        const double t = double(k) / double(m);
        LPPoint dab{};
        dab.position = LPPosition{static_cast<float>(p.x() + (q.x() - p.x()) * t),
                                  static_cast<float>(p.y() + (q.y() - p.y()) * t)};
        dab.radius = pointSize;
        dab.control = LPControlParams{1.0f, 1.0f, 1.0f};
        dabs.push_back(dab);
    }
}

int32_t outlineCount(double value)
{
    if (!(value > 0.0))
        return 0;
    return static_cast<int32_t>(std::min(value, double(kMaxDabs)));
}

} // namespace

namespace strokara {

std::vector<LPPoint> LineProcess::processLineWithType(uint32_t type, const QList<QPointF> &points,
                                                      float pointSize, int32_t count)
{
    const int32_t n = std::min<int32_t>(count, static_cast<int32_t>(points.size()));
    if (n < 2)
        return {};
    // Closing a two-point list would run over the same line twice, there and back.
    if (n == 2)
        type = 3;

    // The segments in drawing order.
    std::vector<std::pair<QPointF, QPointF>> segments;
    if (type == 2 || type == 3) {
        if (type == 2)
            segments.emplace_back(points[n - 1], points[0]);
        for (int32_t k = 0; k + 1 < n; ++k)
            segments.emplace_back(points[k], points[k + 1]);
    } else {
        // An odd point at the end has no partner and is ignored: five points give P0P1 and P2P3.
        for (int32_t k = 0; k < n - 1; k += 2)
            segments.emplace_back(points[k], points[k + 1]);
    }

    int64_t total = 0;
    // The cap bounds the memory reserved up front, not the number of dabs; the vector still grows
    // if the segments need more.
    for (const auto &[p, q] : segments)
        total = std::min(kMaxDabs * 8, total + dabsOnSegment(p, q));
    std::vector<LPPoint> dabs;
    dabs.reserve(static_cast<size_t>(total));
    for (const auto &[p, q] : segments)
        laySegment(dabs, p, q, pointSize);
    return dabs;
}

std::vector<LPPoint> LineProcess::processEllipsesWithCenter(QPointF center, float width,
                                                            float height, float radian,
                                                            float pointSize)
{
    if (!(width > 0.0f && height > 0.0f && pointSize > 0.0f))
        return {};
    // This is about half the perimeter, so the samples lie roughly two units apart and the
    // segments fill the gaps. A circle of radius 50 gets 157 samples.
    const int32_t count = outlineCount((double(width) + height) * kPi * 0.5);
    const std::vector<QPointF> outline =
        CreateEllipses(count, center.x(), center.y(), width, height, radian);
    return processLineWithType(2, QList<QPointF>(outline.begin(), outline.end()), pointSize,
                               static_cast<int32_t>(outline.size()));
}

std::vector<LPPoint> LineProcess::processArcWithCenter(QPointF center, float width, float height,
                                                       float radian, float startAngle,
                                                       float endAngle, float pointSize)
{
    if (startAngle == endAngle || !(width > 0.0f && height > 0.0f && pointSize > 0.0f))
        return {};
    // An end angle below the start means the arc runs on through the full turn, as CreateArc also
    // assumes.
    const double sweep = endAngle > startAngle ? double(endAngle) - startAngle
                                               : double(endAngle) + 2.0 * kPi - startAngle;
    const int32_t count =
        outlineCount((double(width) + height) * kPi * 0.5 * 2.0 * kPi / std::min(sweep, 2.0 * kPi));
    const std::vector<QPointF> outline =
        CreateArc(count, center.x(), center.y(), width, height, radian, startAngle, endAngle);
    return processLineWithType(3, QList<QPointF>(outline.begin(), outline.end()), pointSize,
                               static_cast<int32_t>(outline.size()));
}

} // namespace strokara

std::vector<QPointF> CreateArc(int32_t count, double cx, double cy, float a, float b,
                               double rotation, double start, double end)
{
    if (count <= 0)
        return {};
    if (start > end)
        end += 2.0 * kPi;
    // A sweep of a full turn or more becomes exactly one turn from angle 0, so the requested start
    // angle no longer matters.
    if (std::fabs(end - start) >= 2.0 * kPi) {
        start = 0.0;
        end = double(6.2831855f);
    }
    // Dividing by the count rather than count - 1 leaves out the end angle. Four samples of a
    // whole ellipse fall at 0, 90, 180 and 270 degrees, with no repeat of the first point.
    const double step = std::fabs(end - start) / count;
    const double sr = std::sin(rotation), cr = std::cos(rotation);
    std::vector<QPointF> points;
    points.reserve(static_cast<size_t>(count));
    for (int32_t k = 0; k < count; ++k) {
        const double t = start + k * step;
        const float ac = a * static_cast<float>(std::cos(t));
        const float bs = b * static_cast<float>(std::sin(t));
        // The sign of the turn follows from these terms: with a rotation of pi/2 the sample at t =
        // 0 lands at (cx, cy - a).
        points.emplace_back(cx + ac * cr + bs * sr, cy - ac * sr + bs * cr);
    }
    return points;
}

std::vector<QPointF> CreateEllipses(int32_t count, double cx, double cy, float a, float b,
                                    double rotation)
{
    return CreateArc(count, cx, cy, a, b, rotation, 0.0, 2.0 * kPi);
}
