#pragma once
// Change rectangles of the canvas view: "empty" is the zero rectangle, and
// a union with an empty rectangle is the other one.

#include <QtCore/QRectF>

#include <cmath>

namespace strokara {

inline bool isEmptyRect(const QRectF &rect) { return rect.width() <= 0 || rect.height() <= 0; }

inline QRectF uniteRects(const QRectF &a, const QRectF &b)
{
    if (isEmptyRect(a)) return b;
    if (isEmptyRect(b)) return a;
    return a.united(b);
}

// A renderer's covered rectangle with origin and size rounded in single
// precision; nothing covered gives the empty rectangle.
inline QRectF roundedRect(const QRectF &rect)
{
    if (isEmptyRect(rect)) return QRectF();
    return QRectF(std::nearbyint(float(rect.x())), std::nearbyint(float(rect.y())),
                  std::nearbyint(float(rect.width())), std::nearbyint(float(rect.height())));
}

} // namespace strokara
