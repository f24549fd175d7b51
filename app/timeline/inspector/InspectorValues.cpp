/*
 * Turns model numbers into the inspector's texts and converts between project pixels, mark units
 * and picker targets. The functions keep no state, and those that yield whole numbers go through
 * toInt for a defined cast.
 */
#include "app/timeline/inspector/InspectorValues.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace inspector {

namespace {

int toInt(double value)
{
    // NaN and infinities leave here as 0; the clamp must precede the cast, since converting an
    // out-of-range double to int is undefined.
    if (!std::isfinite(value)) return 0;
    constexpr double kLimit = std::numeric_limits<int>::max();
    return int(std::clamp(value, -kLimit, kLimit));
}

} // namespace

QString roundedText(double value)
{
    return QString::number(toInt(std::round(value)));
}

QString truncatedText(double value)
{
    return QString::number(toInt(std::trunc(value)));
}

QString properitesValue(float value)
{
    const QString sign = value >= 1 ? QStringLiteral("+") : QString();
    return sign + truncatedText(double(value));
}

QPointF anchorMarkPoint(QPointF anchor, QSizeF box)
{
    auto axis = [](double value, double size) {
        const double mark = value / size * kMarkUnits;
        return size != 0 && std::isfinite(mark) ? mark : 0.0;
    };
    return {axis(anchor.x(), box.width()), axis(anchor.y(), box.height())};
}

QPointF anchorForIndex(int index, QSizeF box)
{
    if (index < 0 || index > 8) return {};
    // Target 5 in a 1920 × 1080 box is column 2, row 1, which gives (1920, 540).
    return {(index % 3) * box.width() / 2, (index / 3) * box.height() / 2};
}

int proportionalSide(double typed, double base, double other)
{
    // Typing 960 over a base of 1920 gives 0.5, so an other side of 1080 becomes 540.
    const double ratio = typed / base;
    if (base == 0 || !std::isfinite(ratio)) return toInt(std::trunc(other));
    return toInt(std::trunc(other * ratio));
}

} // namespace inspector
