#include "app/timeline/scale/LayerReorder.h"

namespace timeline {

int reorderTarget(const std::vector<double> &midLines, int old, double y)
{
    const int n = int(midLines.size());
    if (n <= 1) return 0;
    for (int h = 0; h <= n - 2; ++h) {
        if (h == old) continue;
        int next = h + 1;
        while (next < n && next == old) ++next;
        const double b = next < n ? midLines[size_t(next)] : midLines[size_t(old)];
        if (midLines[size_t(h)] < y && y < b) return h < old ? h + 1 : h;
    }
    return y > midLines.back() ? n - 1 : 0;
}

std::optional<qsizetype> reorderStoredIndex(qsizetype from, std::optional<qsizetype> below,
                                            std::optional<qsizetype> above)
{
    if (below) return *below < from ? *below + 1 : *below;
    // Before the layer above: once the dragged layer is out of the list, a
    // layer stored after it sits one place earlier.
    if (above) return *above > from ? *above - 1 : *above;
    return std::nullopt;
}

} // namespace timeline
