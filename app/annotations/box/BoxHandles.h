#pragma once
// The eight handle squares of a box: column c (0 left .. 2 right) and row r
// (0 bottom .. 2 top), index 10 + 3c + r; the centre (1, 1) is never placed.
// Squares are in the box's y-up coordinates.

#include <QtCore/QPoint>
#include <QtCore/QRectF>
#include <QtCore/QString>

namespace annotations {

// Bits of a box's closesType.
enum ClosesBits : quint64 {
    ClosesFrame = 1,   // no dashed frame
    ClosesHandles = 2, // no handles, no hover
    ClosesAllButBottomRight = 4,
};

int handleIndex(int column, int row);
QRectF handleSquare(double frameWidth, double frameHeight, int column, int row);
// Whether the handle is shown and answers under `closesType`.
bool handleActive(quint64 closesType, int column, int row);
// The handle under `point` as (column + 1, row + 1), (0, 0) for none; a later
// square in column-then-row order wins over an earlier one.
QPoint hitHandle(const QPointF &point, double frameWidth, double frameHeight, quint64 closesType);
// The cursor image of a handle index; empty for the centre.
QString handleCursorName(int index);
// Whether the cover draws the anchor mark under `closesType`.
bool showsAnchor(quint64 closesType);

} // namespace annotations
