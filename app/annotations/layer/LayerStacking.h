#pragma once
// The stacking of the annotation layer's views by z-value. The project's
// annotation order is the rank: a later annotation lies above an earlier
// one. A view the per-time update makes goes directly below the view of
// the nearest later annotation already shown (else on top); a view the
// user adds goes on top whatever its rank, until the layer is rebuilt.
// Plain functions on (rank, z) pairs.

#include <QtCore/QtGlobal>

#include <span>

namespace annotations {

struct StackedView {
    // The source's index in the project's annotation order; -1 when it is
    // not (yet) in it.
    qsizetype rank = -1;
    double z = 0;
};

// The z of a new view of rank `rank` among the views `shown`.
double zForRank(std::span<const StackedView> shown, qsizetype rank);
// A z above every view of `shown` (0 for none).
double zOnTop(std::span<const StackedView> shown);

} // namespace annotations
