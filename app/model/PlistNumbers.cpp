/*
 * Reads loosely typed property values as an integer, a real or a boolean without ever reporting
 * failure. Each reader switches on the variant's stored type, and texts go through leadingNumber,
 * which takes the number they start with. Missing values, other types and unreadable texts come
 * out as zero or false.
 */
#include "app/model/PlistNumbers.h"

#include <QtCore/QString>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace quiblet::model {

namespace {

// The leading number of a text: blanks, an optional sign, digits and for
// reals a fraction and an exponent. Anything else ends it.
double leadingNumber(const QString &text, bool integral)
{
    // This array must stay alive while strtoll and strtod read through begin.
    const QByteArray bytes = text.trimmed().toLatin1();
    const char *begin = bytes.constData();
    char *end = nullptr;
    if (integral) {
        const long long v = std::strtoll(begin, &end, 10);
        // An end still at begin means no digits were read: "12abc" gives 12, "abc" gives 0.
        return end == begin ? 0.0 : double(v);
    }
    const double v = std::strtod(begin, &end);
    // A text such as "1e999" overflows to infinity and is turned into 0 here.
    if (end == begin || !std::isfinite(v))
        return 0.0;
    return v;
}

} // namespace

int64_t plistInteger(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // Casting NaN, infinity or an out-of-range real to int64_t is undefined, so these checks
        // must come before the cast. The 9.2e18 limit lies just under 2^63, about 9.223e18.
        if (!std::isfinite(d))
            return 0;
        if (d >= 9.2e18)
            return std::numeric_limits<int64_t>::max();
        if (d <= -9.2e18)
            return std::numeric_limits<int64_t>::min();
        // The cast drops the fraction towards zero, so -2.7 gives -2.
        return int64_t(d);
    }
    case QMetaType::QString: {
        const double d = leadingNumber(value.toString(), true);
        return int64_t(d);
    }
    default:
        return 0;
    }
}

double plistDouble(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1.0 : 0.0;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        return std::isfinite(d) ? d : 0.0;
    }
    case QMetaType::QString:
        return leadingNumber(value.toString(), false);
    default:
        return 0.0;
    }
}

float plistFloat(const QVariant &value)
{
    return float(plistDouble(value));
}

bool plistBool(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::QString: {
        const QString t = value.toString().trimmed();
        // Any text starting with Y or T counts as true, in either case; others are true only when
        // their leading integer is not zero. The text "0.5" is therefore false, while the real 0.5
        // is true through plistDouble below.
        if (t.startsWith(QLatin1Char('Y'), Qt::CaseInsensitive) || t.startsWith(QLatin1Char('T'), Qt::CaseInsensitive))
            return true;
        return plistInteger(value) != 0;
    }
    default:
        return plistDouble(value) != 0.0;
    }
}

} // namespace quiblet::model
