/*
 * Works the launch time `now` into a copy of the list and drops outdated entries.
 */
#include "app/notices/LaunchTimes.h"

#include <algorithm>

namespace {
constexpr qint64 kOneDay = 86400;
} // namespace

QVariantList LaunchTimes::afterLaunch(const QVariantList &times, qint64 now)
{
    QVariantList result = times;
    bool replaced = false;
    // Going backwards keeps removeAt from shifting entries still to be visited: with `now` 200100,
    // [10, 20, 200000] becomes [200100, 200000].
    for (qsizetype index = result.size() - 1; index >= 0; --index) {
        if (now - result.at(index).toLongLong() <= kOneDay) continue;
        if (replaced) {
            result.removeAt(index);
        } else {
            result[index] = now;
            replaced = true;
        }
    }
    const bool holdsNow = std::any_of(result.cbegin(), result.cend(),
                                      [now](const QVariant &time) { return time.toLongLong() == now; });
    if (!replaced && !holdsNow) result.append(now);
    return result;
}
