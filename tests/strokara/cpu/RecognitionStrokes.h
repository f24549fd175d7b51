#pragma once
// Synthetic strokes for the recognition tests: points in recognition space
// (whole units), as a canvas would hand them over.

#include "strokara/recognize/ClosedShapeRecognition.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace recognitiontest {

using Points = std::vector<RecognitionPoint>;

inline RecognitionPoint pt(double x, double y)
{
    return RecognitionPoint{static_cast<float>(std::nearbyint(x)),
                            static_cast<float>(std::nearbyint(y))};
}

// Points every `step` units along the polyline through `corners`, ending
// `shortBy` units before its last corner.
inline Points polyline(const Points &corners, double step, double shortBy = 0.0)
{
    double total = 0.0;
    for (size_t k = 1; k < corners.size(); ++k)
        total += std::hypot(corners[k].x - corners[k - 1].x, corners[k].y - corners[k - 1].y);
    const double end = total - shortBy;
    Points out;
    double walked = 0.0;
    for (size_t k = 1; k < corners.size(); ++k) {
        const RecognitionPoint a = corners[k - 1], b = corners[k];
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        for (double s = 0.0; s < len; s += step) {
            if (walked + s > end)
                return out;
            out.push_back(pt(a.x + (b.x - a.x) * s / len, a.y + (b.y - a.y) * s / len));
        }
        walked += len;
    }
    out.push_back(pt(corners.back().x, corners.back().y));
    return out;
}

// A closed polygon walked once around, stopping `gap` units short of the start.
inline Points polygon(Points corners, double step, double gap)
{
    corners.push_back(corners.front());
    return polyline(corners, step, gap);
}

// An ellipse of semi-axes a and b, turned by `rotation`, drawn from angle 0
// until `gap` units of arc remain.
inline Points ellipse(double cx, double cy, double a, double b, int count, double gapAngle,
                      double rotation = 0.0)
{
    Points out;
    const double span = 2.0 * std::numbers::pi - gapAngle;
    for (int k = 0; k <= count; ++k) {
        const double t = span * k / count;
        const double x = a * std::cos(t), y = b * std::sin(t);
        out.push_back(pt(cx + x * std::cos(rotation) - y * std::sin(rotation),
                         cy + x * std::sin(rotation) + y * std::cos(rotation)));
    }
    return out;
}

// The stroke after preprocessing, sized exactly.
inline Points preprocess(const Points &input)
{
    const int32_t count = static_cast<int32_t>(input.size());
    Points out(static_cast<size_t>(PreprocessPoints(input.data(), count, nullptr)));
    out.resize(static_cast<size_t>(PreprocessPoints(input.data(), count, out.data())));
    return out;
}

inline double dist(RecognitionPoint a, RecognitionPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

} // namespace recognitiontest
