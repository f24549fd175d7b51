#pragma once
// Colours as hex text, the form project files and settings store them in:
// "#RRGGBB" and "#RRGGBBAA", upper-case, each component its 8-bit value
// truncated. Any thread.

#include <QtCore/QString>
#include <QtGui/QColor>

namespace platform {

// Two upper-case hex digits of component x 255, truncated (NaN reads 0,
// the result held to 00-FF).
QString colorComponentHex(double component);
// "#RRGGBB"; empty for an invalid colour.
QString hexStringWithColor(const QColor &color);
// "#RRGGBBAA"; empty for an invalid colour.
QString hexStringWithAlphaColor(const QColor &color);
// Reads "#RRGGBB[AA]", "0XRRGGBB[AA]" or the bare digits (trimmed, any
// case); an invalid QColor for a text shorter than six digits. A pair that
// is not two hex digits reads 0.
QColor colorWithHexString(const QString &text);

} // namespace platform
