/*
 * Turns pointer positions into a rotation angle: clockwiseSweep measures within one turn,
 * TurnCounter carries it across turns, and snappedAngle rounds the total.
 */
#include "app/annotations/box/BoxRotation.h"

#include "app/annotations/box/BoxPlacement.h"

#include <cmath>
#include <numbers>

namespace annotations {

std::optional<double> clockwiseSweep(const QPointF &pivot, const QPointF &press, const QPointF &current)
{
    const QPointF a = press - pivot;
    const QPointF b = current - pivot;
    if (!isFinite(a) || !isFinite(b) || a.isNull() || b.isNull())
        return std::nullopt;
    // With y up, atan2 grows counterclockwise, so press minus current is clockwise: from (1, 0) to
    // (0, -1) gives 0 - (-90) = 90.
    double sweep = (std::atan2(a.y(), a.x()) - std::atan2(b.y(), b.x())) * 180.0 / std::numbers::pi;
    sweep = std::fmod(sweep, 360.0);
    if (sweep <= 0)
        sweep += 360.0;
    return sweep;
}

double TurnCounter::add(double sweep)
{
    // A jump across the press direction is a turn: 355 then 5 gives 365. As the previous sweep
    // starts at 0, a first sweep of 355 gives -5.
    if (sweep < 10 && m_previous > 350 && m_previous <= 360)
        ++m_turns;
    else if (sweep > 350 && sweep <= 360 && m_previous < 10)
        --m_turns;
    m_previous = sweep;
    return m_turns * 360.0 + sweep;
}

namespace {

double sign(double value)
{
    return value > 0 ? 1 : (value < 0 ? -1 : 0);
}

} // namespace

double snappedAngle(double angle, bool shift)
{
    // The truncated remainder decides: 93 leaves 3 and 87 leaves 87, so both become 90.
    double g = std::fmod(std::trunc(angle), 90.0);
    if (g >= -5 && g <= 5)
        angle = std::trunc(angle / 90) * 90;
    else if (std::abs(g) >= 85)
        angle = (std::trunc(angle / 90) + sign(g)) * 90;
    if (shift) {
        g = std::fmod(std::trunc(angle), 45.0);
        angle = std::abs(g) >= 23 ? (std::trunc(angle / 45) + sign(g)) * 45 : std::trunc(angle / 45) * 45;
    }
    return angle;
}

} // namespace annotations
