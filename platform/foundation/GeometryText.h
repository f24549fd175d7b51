#pragma once
// The text forms of geometry stored in property lists:
// sizes "{w, h}", points "{x, y}" and rectangles "{{x, y}, {w, h}}".
// Numbers are written in the shortest form that reads back to the same
// double. Parsing is lenient: numbers are taken in order wherever they
// stand, missing ones are 0, text without numbers gives zero values.

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QString>

namespace platform {

QString stringFromSize(const QSizeF &size);
QString stringFromPoint(const QPointF &point);
QString stringFromRect(const QRectF &rect);

QSizeF sizeFromString(const QString &text);
QPointF pointFromString(const QString &text);
QRectF rectFromString(const QString &text);

// A number written the same way ("1920", "0.5", "-3.25").
QString stringFromNumber(double value);

} // namespace platform
