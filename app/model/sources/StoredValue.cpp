/*
 * Reads loosely typed values without reporting failure: an unsuitable type becomes zero, false or
 * empty. doubleValue does the central work for real numbers, and integerValue turns to it for
 * whatever is not stored as an integer or a bool. No function keeps state between calls.
 * valuesForKeys hands out pointers into the caller's map, which has to stay alive and unchanged
 * while they are used.
 */
#include "app/model/sources/StoredValue.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The leading number of a text: blanks, a sign, digits, one point, an
// exponent.
double leadingNumber(const QString &text)
{
    // `end` grows over the longest prefix that reads as a number: "12.5px" stops at 4 and gives
    // 12.5.
    const QString trimmed = text.trimmed();
    qsizetype end = 0;
    // Only ASCII digits count, since QChar's own digit test also accepts digits of other scripts.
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
        // The exponent is taken in only when a digit follows it: "3em" stays 3, while "2e+3x"
        // gives 2000.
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
    const double value = trimmed.left(end).toDouble(&ok);
    // A text without a leading number, such as "abc" or "-", fails the conversion and reads 0.
    return ok ? value : 0.0;
}

// QString's order (UTF-16 code units, then length) without a library call:
// record keys are short.
int compareKeys(const QString &a, const QString &b)
{
    // The result must agree with the map's own key order, or the walk in valuesForKeys would step
    // past keys. With an equal start the shorter key sorts first, "fps" before "fpsMode".
    const qsizetype n = std::min(a.size(), b.size());
    const QChar *x = a.constData();
    const QChar *y = b.constData();
    for (qsizetype i = 0; i < n; ++i) {
        if (x[i] != y[i]) return x[i].unicode() < y[i].unicode() ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace

void StoredValue::valuesForKeys(const QVariantMap &record, std::span<const QString *const> keys,
                                std::span<const QVariant *> values)
{
    // Merges two sorted sequences; `at` only moves forward. With record keys a, c, d and wanted
    // keys a, b, d, the walk finds a, stops at c for b (null), then goes on to d.
    auto at = record.cbegin();
    const auto end = record.cend();
    const QString *previous = nullptr;
    for (size_t i = 0; i < keys.size() && i < values.size(); ++i) {
        const QString &key = *keys[i];
        values[i] = nullptr;
        // A repeated key also lands here. `previous` is left alone, so the walk later resumes from
        // the largest key it has handled.
        if (previous && compareKeys(*previous, key) >= 0) {
            // Out of order: searched on its own.
            const auto found = record.constFind(key);
            if (found != end) values[i] = &found.value();
            continue;
        }
        previous = &key;
        int order = 1;
        while (at != end && (order = compareKeys(at.key(), key)) < 0) ++at;
        if (at != end && order == 0) values[i] = &at.value();
    }
}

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
    // Infinity passes through; only NaN is replaced.
    return std::isnan(number) ? 0.0 : number;
}

float StoredValue::floatValue(const QVariant &value)
{
    return float(doubleValue(value));
}

double StoredValue::narrowedDouble(const QVariant &value)
{
    // The detour through float drops digits on purpose: 0.1 comes back as about 0.100000001.
    return double(floatValue(value));
}

qint64 StoredValue::integerValue(const QVariant &value)
{
    // Integers bypass doubleValue because a double holds only 53 significant bits:
    // 9007199254740993 would come back as 9007199254740992.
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
    // Converting a double outside the 64-bit range is undefined, so the limits sit a little inside
    // it, at 9.2e18 instead of about 9.223e18.
    if (number >= 9.2e18) return std::numeric_limits<qint64>::max();
    if (number <= -9.2e18) return std::numeric_limits<qint64>::min();
    return qint64(number);
}

bool StoredValue::boolValue(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool) return value.toBool();
    if (isNumber(value)) return value.toDouble() != 0;
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        qsizetype at = 0;
        // The sign and leading zeros are skipped, and the next character decides: "-007" is true,
        // "0" is false, and "0.5" is false because the point is no digit, although the number 0.5
        // is true.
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
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

bool StoredValue::isPlainFileName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    // The backslash is refused on every platform because it separates folders on Windows.
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(u'\0'));
}
