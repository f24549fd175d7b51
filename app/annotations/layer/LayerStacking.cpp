/*
 * Finds z-values that slot a new view in by rank without moving the views already shown.
 */
#include "app/annotations/layer/LayerStacking.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace annotations {

double zOnTop(std::span<const StackedView> shown)
{
    if (shown.empty())
        return 0;
    const auto top = std::max_element(shown.begin(), shown.end(),
                                      [](const StackedView &a, const StackedView &b) { return a.z < b.z; });
    return top->z + 1;
}

double zForRank(std::span<const StackedView> shown, qsizetype rank)
{
    // The nearest later view: the smallest rank that is still greater than `rank`.
    const StackedView *above = nullptr;
    for (const StackedView &view : shown) {
        if (view.rank > rank && (!above || view.rank < above->rank))
            above = &view;
    }
    if (!above)
        return zOnTop(shown);
    // Directly below `above`: between it and the highest view under it.
    double below = -std::numeric_limits<double>::infinity();
    for (const StackedView &view : shown) {
        if (view.z < above->z)
            below = std::max(below, view.z);
    }
    // With ranks 0 and 2 shown at z 0 and 1, a new rank 1 gets 0.5. With nothing under `above`, it
    // goes one below it.
    return std::isinf(below) ? above->z - 1 : (below + above->z) / 2;
}

} // namespace annotations
