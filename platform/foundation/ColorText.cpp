/*
 * Converts between QColor and upper-case hex text. Writing goes through 16-bit components cut down
 * to 8 bits, while reading strips a prefix and turns each digit pair into a fraction of 255. The
 * two directions are matched so that text read and written again keeps its values.
 */
#include "platform/foundation/ColorText.h"

#include <QtGui/QRgba64>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Two upper-case hex digits of an 8-bit value.
QString twoHexDigits(int value)
{
    return QStringLiteral("%1").arg(std::clamp(value, 0, 255), 2, 16, QLatin1Char('0')).toUpper();
}

// The 8-bit value of a 16-bit component, truncated: a colour read from
// "#RRGGBB" (k / 255) comes back as exactly k.
int eightBit(quint16 component)
{
    // 65535 is 255 x 257, so 200 is held as 51400 and gives exactly 200 again, while 51399 gives
    // 199.
    return int(quint32(component) * 255u / 65535u);
}

// Expects upper-case text, as the check below rejects a to f; colorWithHexString converts the case
// first.
int hexPair(const QString &text, int at)
{
    bool ok = false;
    const int value = text.mid(at, 2).toInt(&ok, 16);
    // Signs and blanks are not hex digits.
    const QString pair = text.mid(at, 2);
    for (QChar c : pair) {
        if (!c.isDigit() && !(c >= QLatin1Char('A') && c <= QLatin1Char('F'))) return 0;
    }
    return ok ? value : 0;
}

} // namespace

QString colorComponentHex(double component)
{
    if (std::isnan(component)) component = 0;
    // Clamped while still a double, because converting an out-of-range double to int is undefined.
    // 0.5 gives 127.5, hence "7F".
    return twoHexDigits(int(std::clamp(component * 255.0, 0.0, 255.0)));
}

QString hexStringWithColor(const QColor &color)
{
    if (!color.isValid()) return {};
    // toRgb() comes first because the colour may be held in another model, such as HSV.
    const QRgba64 rgba = color.toRgb().rgba64();
    return QLatin1Char('#') + twoHexDigits(eightBit(rgba.red())) + twoHexDigits(eightBit(rgba.green()))
           + twoHexDigits(eightBit(rgba.blue()));
}

QString hexStringWithAlphaColor(const QColor &color)
{
    if (!color.isValid()) return {};
    return hexStringWithColor(color) + twoHexDigits(eightBit(color.toRgb().rgba64().alpha()));
}

QColor colorWithHexString(const QString &input)
{
    QString text = input.trimmed().toUpper();
    if (text.size() < 6) return {};
    if (text.startsWith(QLatin1String("0X"))) text = text.mid(2);
    if (text.startsWith(QLatin1Char('#'))) text = text.mid(1);
    // Checked again without the prefix: "#12345" passes the first test with six characters but has
    // only five digits.
    if (text.size() < 6) return {};
    const float red = float(hexPair(text, 0)) / 255.0f;
    const float green = float(hexPair(text, 2)) / 255.0f;
    const float blue = float(hexPair(text, 4)) / 255.0f;
    // Alpha is read only when exactly eight digits remain; with any other length the colour is
    // opaque and digits past the sixth are ignored.
    const float alpha = text.size() == 8 ? float(hexPair(text, 6)) / 255.0f : 1.0f;
    return QColor::fromRgbF(red, green, blue, alpha);
}

} // namespace platform
