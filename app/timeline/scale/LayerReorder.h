#pragma once
// Reordering layers by dragging a row header: the slot the dragged header
// takes while it moves, and where the layer goes in the project's stored
// order when it is dropped.

#include <QtCore/QtGlobal>

#include <optional>
#include <vector>

namespace timeline {

// `midLines` are the mid lines (y up) of the headers in their current
// order, the dragged one at `old`; y is where the dragged header's centre
// is. The slot between two neighbours whose mid lines enclose y; else 0,
// or the last slot when y lies above the last mid line.
int reorderTarget(const std::vector<double> &midLines, int old, double y);

// The dragged layer is at `from` in the stored order of all sources. Dropped
// above a layer (stored at `below`), it goes right after it; dropped in row
// 0 below a layer (stored at `above`), right before it. Positions count
// with the layer taken out of the list first. Nothing when neither is
// given (a single row).
std::optional<qsizetype> reorderStoredIndex(qsizetype from, std::optional<qsizetype> below,
                                            std::optional<qsizetype> above);

} // namespace timeline
