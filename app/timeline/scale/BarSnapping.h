#pragma once
// The Shift snap of a dragged layer bar: its edges are pulled onto the
// playhead or onto another layer's start or end within 36 points, and let
// go once dragged more than 2 points past.

#include "app/timeline/scale/BarGesture.h"

#include <QtCore/QRectF>

#include <vector>

namespace timeline {

// A start and a length in points of the bar document.
struct SnapTarget {
    float start = 0;
    float length = 0;
};

// `proposed` is the frame of this step, `current` the bar's frame before
// it; the targets come in order (the playhead first, length 1, then the
// other annotations). Per target the first of: left edge to start, right
// edge to end, right edge to start, left edge to end (a right trim never
// moves the left edge, a left trim never the right) decides; moving
// rightward a target more than 2 points behind the edge gives nothing,
// moving leftward likewise. The nearest candidate wins, the earlier on a
// tie; `proposed` when none is in reach.
QRectF adsorptionWithRect(const QRectF &proposed, const QRectF &current, BarGesture gesture,
                          const std::vector<SnapTarget> &targets);

} // namespace timeline
