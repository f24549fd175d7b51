#pragma once
// Turning a box by dragging about its pivot: the clockwise sweep since the
// press, counted full turns, and the right-angle and Shift snapping.
// Angles are degrees, positive clockwise; points are y up.

#include <QtCore/QPointF>

#include <optional>

namespace annotations {

// The clockwise angle from pivot->press to pivot->current in (0, 360]; an
// unchanged direction gives 360. None when either point lies on the pivot.
std::optional<double> clockwiseSweep(const QPointF &pivot, const QPointF &press, const QPointF &current);

// Full turns during one rotate drag.
class TurnCounter {
public:
    // Adds the sweep of one drag event; returns the angle turned since the
    // press (turns x 360 + sweep).
    double add(double sweep);
    int turns() const { return m_turns; }

private:
    int m_turns = 0;
    double m_previous = 0;
};

// Snaps to a right angle within 5 whole degrees (on the truncated degrees),
// then with Shift to 45-degree steps.
double snappedAngle(double angle, bool shift);

} // namespace annotations
