#pragma once
// The sticker panels' colours: the accent (red 0, green 1.0, blue 166/255)
// and the greys of titles and borders.

#include <QtGui/QColor>

namespace stamps {

inline QColor accentColor() { return QColor(0, 255, 166); }
inline QColor lightGrey() { return QColor(0xAA, 0xAA, 0xAA); }
inline QColor darkGrey() { return QColor(0x33, 0x33, 0x33); }

} // namespace stamps
