/*
 * Tries each target in turn, lets one pairing of a bar edge with a target edge decide, drops it if
 * the drag has passed it, and keeps the nearest candidate. Snapping works on the proposed frame
 * alone; `current` only tells the direction.
 */
#include "app/timeline/scale/BarSnapping.h"

#include <cmath>
#include <optional>

namespace timeline {

namespace {

constexpr float kReach = 36;
constexpr float kLetGo = 2;

enum class Edge { Left, Right };

struct Case {
    Edge edge;
    float target;
    float space;
};

} // namespace

QRectF adsorptionWithRect(const QRectF &proposed, const QRectF &current, BarGesture gesture,
                          const std::vector<SnapTarget> &targets)
{
    const float x = float(proposed.x());
    const float right = float(proposed.right());
    // This serves a left trim too, because its proposed frame is shifted whole and its right edge
    // moves with it. No movement counts as leftward.
    const bool rightward = right > float(current.right());
    const bool leftTrim = gesture == BarGesture::LeftTrim;
    const bool rightTrim = gesture == BarGesture::RightTrim;

    float best = kReach;
    std::optional<QRectF> result;
    for (const SnapTarget &target : targets) {
        const float s = target.start;
        const float e = target.start + target.length;
        std::optional<Case> decided;
        // The order of the tests outranks distance: a left edge 20 points from the target's start
        // decides even if the right edge is 5 points from its end.
        if (!rightTrim && std::fabs(s - x) < kReach) decided = Case{Edge::Left, s, std::fabs(s - x)};
        else if (!leftTrim && std::fabs(e - right) < kReach) decided = Case{Edge::Right, e, std::fabs(e - right)};
        else if (!leftTrim && std::fabs(right - s) < kReach) decided = Case{Edge::Right, s, std::fabs(right - s)};
        else if (!rightTrim && std::fabs(x - e) < kReach) decided = Case{Edge::Left, e, std::fabs(x - e)};
        if (!decided) continue;
        const float edge = decided->edge == Edge::Left ? x : right;
        // Moving right with a target at 100, an edge at 101 is still pulled back, while one at 103
        // is free.
        if (rightward && edge > decided->target + kLetGo) continue;
        if (!rightward && edge < decided->target - kLetGo) continue;
        if (!(decided->space < best)) continue;
        best = decided->space;
        QRectF candidate = proposed;
        if (decided->edge == Edge::Left) candidate.moveLeft(double(decided->target));
        else if (rightTrim) candidate.setWidth(double(decided->target) - proposed.x());
        else candidate.moveLeft(double(decided->target) - proposed.width());
        result = candidate;
    }
    return result.value_or(proposed);
}

} // namespace timeline
