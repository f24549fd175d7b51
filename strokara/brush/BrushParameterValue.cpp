/*
 * Converts QVariant numbers and QColor values without undefined casts. The type is checked first,
 * then values out of range, and NaN where it matters, are dealt with before narrowing. The integer
 * and boolean readers build on the same type tests, and colours pass through 0..255 components in
 * both directions.
 */
#include "strokara/brush/BrushParameterValue.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace strokara {

namespace {

bool isFloating(const QVariant &value)
{
    const int type = value.typeId();
    return type == QMetaType::Double || type == QMetaType::Float;
}

// Strings are no numbers here, though QVariant could convert them: "5" reads as 0.
bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

int64_t truncateSaturated(double value)
{
    if (std::isnan(value))
        return 0;
    // The largest int64_t, 2^63 - 1, has no exact double, so the limit is 2^63 itself and the test
    // uses >=. Casting a double beyond the range would be undefined.
    constexpr double kLimit = 9223372036854775808.0; // 2^63
    if (value >= kLimit)
        return std::numeric_limits<int64_t>::max();
    if (value <= -kLimit)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

} // namespace

double BrushParameterValue::doubleValue(const QVariant &value)
{
    return isNumber(value) ? value.toDouble() : 0.0;
}

float BrushParameterValue::floatValue(const QVariant &value)
{
    const double number = doubleValue(value);
    // Checked before the cast, which is undefined beyond the float range. NaN fails both tests and
    // stays NaN.
    if (number > double(FLT_MAX))
        return std::numeric_limits<float>::infinity();
    if (number < -double(FLT_MAX))
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(number);
}

int64_t BrushParameterValue::integerValue(const QVariant &value)
{
    if (!isNumber(value))
        return 0;
    // QVariant's own toLongLong() rounds, so floating values go their own way: 2.7 gives 2, not 3.
    if (isFloating(value))
        return truncateSaturated(value.toDouble());
    // Unsigned values above the signed range wrap: 2^64 - 1 gives -1.
    if (value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::ULong)
        return static_cast<int64_t>(value.toULongLong());
    return value.toLongLong();
}

int32_t BrushParameterValue::int32Value(const QVariant &value)
{
    // Wraps instead of saturating: 2^32 + 5 gives 5.
    return static_cast<int32_t>(integerValue(value));
}

bool BrushParameterValue::boolValue(const QVariant &value)
{
    if (!isNumber(value))
        return false;
    // Floating values are compared untruncated, or 0.5 would read as false.
    return isFloating(value) ? value.toDouble() != 0.0 : integerValue(value) != 0;
}

int16_t BrushParameterValue::colorComponent(float component)
{
    const double scaled = std::trunc(double(component) * 255.0);
    // NaN would pass through the clamp and make the cast undefined.
    if (std::isnan(scaled))
        return 0;
    return static_cast<int16_t>(std::clamp(scaled, -32768.0, 32767.0));
}

void BrushParameterValue::colorComponents(const QColor &color, int16_t out[4])
{
    // Extended colours may have components outside 0..1, which 16-bit ones can't hold; 1.5 is
    // stored as 382.
    if (color.spec() == QColor::ExtendedRgb) {
        out[0] = colorComponent(color.redF());
        out[1] = colorComponent(color.greenF());
        out[2] = colorComponent(color.blueF());
        out[3] = colorComponent(color.alphaF());
        return;
    }
    // 16-bit components c stand for c / 65535; trunc(c / 65535 x 255) is
    // c / 257 in integers, free of rounding at the multiples of 1/255.
    const QRgba64 rgba = color.toRgb().rgba64();
    // For example 32896 / 257 = 128 exactly, while 32895 gives 127.
    out[0] = static_cast<int16_t>(rgba.red() / 257);
    out[1] = static_cast<int16_t>(rgba.green() / 257);
    out[2] = static_cast<int16_t>(rgba.blue() / 257);
    out[3] = static_cast<int16_t>(rgba.alpha() / 257);
}

QColor BrushParameterValue::colorFromComponents(int16_t red, int16_t green, int16_t blue, int16_t alpha)
{
    // Red, green and blue outside 0..255 give an extended colour; alpha must lie within 0..255, as
    // fromRgbF() otherwise returns an invalid colour.
    return QColor::fromRgbF(float(red / 255.0), float(green / 255.0), float(blue / 255.0),
                            float(alpha / 255.0));
}

} // namespace strokara
