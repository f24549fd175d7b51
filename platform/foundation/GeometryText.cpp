#include "platform/foundation/GeometryText.h"

#include "platform/foundation/DoubleTextCache.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace platform {
namespace {

// Up to N numbers in reading order; the rest stay 0.
template <size_t N>
std::array<double, N> numbersIn(const QString &text)
{
    std::array<double, N> values{};
    // Only ASCII matters to the numbers: short texts (all real ones) are
    // narrowed on the stack, anything beyond ASCII becoming '?'.
    char local[128];
    QByteArray bytes;
    const char *p = local;
    const char *end = local;
    if (text.size() <= qsizetype(sizeof local)) {
        const QChar *units = text.constData();
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = units[i].unicode();
            local[i] = c < 0x80 ? char(c) : '?';
        }
        end = local + text.size();
    } else {
        bytes = text.toLatin1();
        p = bytes.constData();
        end = p + bytes.size();
    }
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

// Writes the number's text at `out` (room for 32 characters); returns the
// end.
char *putNumber(char *out, double value)
{
    if (!std::isfinite(value)) value = 0;
    if (value == 0) value = 0; // no "-0"
    thread_local DoubleTextCache cache;
    const std::string_view text = cache.text(value);
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

// "{a, b}" at `out`; returns the end.
char *putPair(char *out, double a, double b)
{
    *out++ = '{';
    out = putNumber(out, a);
    *out++ = ',';
    *out++ = ' ';
    out = putNumber(out, b);
    *out++ = '}';
    return out;
}

QString latin1(const char *begin, const char *end)
{
    return QString::fromLatin1(begin, qsizetype(end - begin));
}

} // namespace

// Each text is made in one buffer and converted once: project files write
// thousands of them.
QString stringFromNumber(double value)
{
    char buffer[32];
    return latin1(buffer, putNumber(buffer, value));
}

QString stringFromSize(const QSizeF &size)
{
    char buffer[80];
    return latin1(buffer, putPair(buffer, size.width(), size.height()));
}

QString stringFromPoint(const QPointF &point)
{
    char buffer[80];
    return latin1(buffer, putPair(buffer, point.x(), point.y()));
}

QString stringFromRect(const QRectF &rect)
{
    char buffer[160];
    char *out = buffer;
    *out++ = '{';
    out = putPair(out, rect.x(), rect.y());
    *out++ = ',';
    *out++ = ' ';
    out = putPair(out, rect.width(), rect.height());
    *out++ = '}';
    return latin1(buffer, out);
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
