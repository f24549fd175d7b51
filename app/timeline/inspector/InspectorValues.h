#pragma once
// The inspector's arithmetic, apart from its views: value texts, the anchor
// mark and picker, and the proportions kept when a track clip is resized.
// Non-finite results never reach a text: they read as 0.

#include <QtCore/QPointF>
#include <QtCore/QSizeF>
#include <QtCore/QString>

namespace inspector {

// The anchor mark's extent in mark units on each axis.
inline constexpr double kMarkUnits = 28;

// "%d" of a value rounded to the nearest whole number.
QString roundedText(double value);
// "%d" of a value truncated toward zero.
QString truncatedText(double value);
// A colour value's label: "+N" from 1 up, else N, N truncated toward zero
// (0.7 → "0", 1.0 → "+1", -3.2 → "-3").
QString properitesValue(float value);
// Where the mark of an anchor (project pixels) lies in mark units inside a
// box of that size; an axis of zero size gives 0.
QPointF anchorMarkPoint(QPointF anchor, QSizeF box);
// The anchor of picker target `index` in a box: (index mod 3) × w ÷ 2,
// (index div 3) × h ÷ 2; (0, 0) outside 0 … 8.
QPointF anchorForIndex(int index, QSizeF box);
// The other side of a track clip resized to `typed` on one side, keeping
// its proportions against `base` (that side's size before): `other` × ratio
// truncated toward zero; `other` unchanged when `base` is 0.
int proportionalSide(double typed, double base, double other);

} // namespace inspector
