#include "platform/foundation/GeometryText.h"

#include <array>
#include <charconv>
#include <cmath>

namespace platform {
namespace {

// Up to N numbers in reading order; the rest stay 0.
template <size_t N>
std::array<double, N> numbersIn(const QString &text)
{
    std::array<double, N> values{};
    const QByteArray bytes = text.toLatin1();
    const char *p = bytes.constData();
    const char *end = p + bytes.size();
    size_t found = 0;
    while (p < end && found < N) {
        const bool startsNumber = (*p >= '0' && *p <= '9') ||
                                  ((*p == '-' || *p == '+' || *p == '.') && p + 1 < end &&
                                   ((p[1] >= '0' && p[1] <= '9') || p[1] == '.'));
        if (!startsNumber) {
            ++p;
            continue;
        }
        const char *start = (*p == '+') ? p + 1 : p;
        double value = 0;
        const auto result = std::from_chars(start, end, value);
        if (result.ec == std::errc() && result.ptr != start) {
            values[found++] = std::isfinite(value) ? value : 0.0;
            p = result.ptr;
        } else {
            ++p;
        }
    }
    return values;
}

} // namespace

QString stringFromNumber(double value)
{
    if (!std::isfinite(value)) value = 0;
    if (value == 0) value = 0; // no "-0"
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

QString stringFromSize(const QSizeF &size)
{
    return QStringLiteral("{%1, %2}").arg(stringFromNumber(size.width()), stringFromNumber(size.height()));
}

QString stringFromPoint(const QPointF &point)
{
    return QStringLiteral("{%1, %2}").arg(stringFromNumber(point.x()), stringFromNumber(point.y()));
}

QString stringFromRect(const QRectF &rect)
{
    return QStringLiteral("{%1, %2}").arg(stringFromPoint(rect.topLeft()),
                                          stringFromSize(rect.size()));
}

QSizeF sizeFromString(const QString &text)
{
    const auto v = numbersIn<2>(text);
    return {v[0], v[1]};
}

QPointF pointFromString(const QString &text)
{
    const auto v = numbersIn<2>(text);
    return {v[0], v[1]};
}

QRectF rectFromString(const QString &text)
{
    const auto v = numbersIn<4>(text);
    return {v[0], v[1], v[2], v[3]};
}

} // namespace platform
