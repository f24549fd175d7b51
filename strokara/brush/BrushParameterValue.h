#pragma once
// Conversions of the value objects of parameter entries: numbers the way the
// apply and the list accessors read them, and colours to and from the
// int16 components of brush files. Every
// conversion is total: values of the wrong kind give 0, false or none.

#include <QtCore/QByteArray>
#include <QtCore/QVariant>
#include <QtGui/QColor>

#include <cstdint>

namespace strokara {

class BrushParameterValue {
public:
    // The value as a number (0 for none and for values that are no number).
    static double doubleValue(const QVariant &value);
    // Narrowed to float; values beyond the float range become infinities.
    static float floatValue(const QVariant &value);
    // The integer value: integers as they are, other numbers truncated
    // toward zero and saturated to the 64-bit range (NaN gives 0).
    static int64_t integerValue(const QVariant &value);
    // The low 32 bits of the integer value.
    static int32_t int32Value(const QVariant &value);
    static bool boolValue(const QVariant &value);

    // A component (0..1) as stored in a brush file: trunc(c x 255) as int16.
    static int16_t colorComponent(float component);
    // The four stored components (red, green, blue, alpha) of a colour.
    static void colorComponents(const QColor &color, int16_t out[4]);
    // The colour whose components are the stored int16 divided by 255.
    static QColor colorFromComponents(int16_t red, int16_t green, int16_t blue, int16_t alpha);
};

} // namespace strokara
