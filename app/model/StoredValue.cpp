/*
 * Turns loosely typed stored values into numbers, flags or text without reporting failure: what
 * cannot be read becomes 0, false or an empty string. Floating-point reads all pass through
 * doubleValue(), which takes numeric and boolean types directly and sends strings through
 * leadingNumber(). integerValue() bypasses it for integer types, since a double cannot hold every
 * 64-bit value exactly.
 */
#include "app/model/StoredValue.h"

#include <cmath>
#include <limits>

namespace {

// The leading number of a text: blanks, a sign, digits, one point, an
// exponent.
double leadingNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    qsizetype end = 0;
    auto isAsciiDigit = [&](qsizetype at) {
        return at < trimmed.size() && trimmed.at(at) >= QLatin1Char('0') && trimmed.at(at) <= QLatin1Char('9');
    };
    if (end < trimmed.size() && (trimmed.at(end) == QLatin1Char('-') || trimmed.at(end) == QLatin1Char('+'))) ++end;
    while (isAsciiDigit(end)) ++end;
    if (end < trimmed.size() && trimmed.at(end) == QLatin1Char('.')) {
        ++end;
        while (isAsciiDigit(end)) ++end;
    }
    if (end < trimmed.size() && (trimmed.at(end) == QLatin1Char('e') || trimmed.at(end) == QLatin1Char('E'))) {
        qsizetype exponent = end + 1;
        if (exponent < trimmed.size()
            && (trimmed.at(exponent) == QLatin1Char('-') || trimmed.at(exponent) == QLatin1Char('+')))
            ++exponent;
        if (isAsciiDigit(exponent)) {
            end = exponent;
            while (isAsciiDigit(end)) ++end;
        }
    }
    bool ok = false;
    // A prefix without digits ("", "-", ".") fails to convert and so reads as 0, as does an
    // overflowing one such as "1e999".
    const double value = trimmed.left(end).toDouble(&ok);
    return ok ? value : 0.0;
}

} // namespace

bool StoredValue::isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

double StoredValue::doubleValue(const QVariant &value)
{
    double number = 0;
    if (isNumber(value) || value.typeId() == QMetaType::Bool) number = value.toDouble();
    else if (value.typeId() == QMetaType::QString) number = leadingNumber(value.toString());
    // Only NaN is replaced here. Infinities pass through, so callers that need a finite value test
    // for it themselves.
    return std::isnan(number) ? 0.0 : number;
}

float StoredValue::floatValue(const QVariant &value)
{
    return float(doubleValue(value));
}

double StoredValue::narrowedDouble(const QVariant &value)
{
    return double(floatValue(value));
}

qint64 StoredValue::integerValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Bool:
        return value.toLongLong();
    case QMetaType::ULongLong:
        return qint64(value.toULongLong());
    default:
        break;
    }
    const double number = doubleValue(value);
    if (!std::isfinite(number)) return 0;
    // Converting a double outside the 64-bit range is undefined, so the limits sit just inside it:
    // 1e19 gives the maximum. Values between them lose their fraction toward zero, -2.7 giving -2.
    if (number >= 9.2e18) return std::numeric_limits<qint64>::max();
    if (number <= -9.2e18) return std::numeric_limits<qint64>::min();
    return qint64(number);
}

bool StoredValue::boolValue(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool) return value.toBool();
    if (isNumber(value)) return value.toDouble() != 0;
    // After a sign and leading zeros the next character alone decides: "007" and "yes" are true,
    // "no" is false. "0.5" is false because the point stops the scan, although the number 0.5 is
    // true.
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        qsizetype at = 0;
        if (at < text.size() && (text.at(at) == QLatin1Char('+') || text.at(at) == QLatin1Char('-'))) ++at;
        while (at < text.size() && text.at(at) == QLatin1Char('0')) ++at;
        if (at >= text.size()) return false;
        const QChar c = text.at(at);
        return c == QLatin1Char('Y') || c == QLatin1Char('y') || c == QLatin1Char('T') || c == QLatin1Char('t')
               || (c >= QLatin1Char('1') && c <= QLatin1Char('9'));
    }
    return false;
}

QString StoredValue::stringValue(const QVariant &value)
{
    // Numbers are not converted to text: a stored 5 gives an empty string.
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

bool StoredValue::isPlainFileName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(u'\0'));
}
