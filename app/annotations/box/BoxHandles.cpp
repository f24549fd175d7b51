/*
 * Lays the handle squares out along the edge of a box's content, finds the one under a point and
 * names its cursor. Hit testing goes through handleActive and handleSquare, the same pair the item
 * paints with, so a drawn square answers where it is seen.
 */
#include "app/annotations/box/BoxHandles.h"

#include "app/annotations/box/BoxPlacement.h"

namespace annotations {

int handleIndex(int column, int row)
{
    return 10 + 3 * column + row;
}

QRectF handleSquare(double frameWidth, double frameHeight, int column, int row)
{
    // Centres the square on the inset line: in a frame 116 wide with an inset of 8, column 2
    // starts at 100 + 4 = 104 and is centred on 108, 8 short of the edge.
    return QRectF((frameWidth - 2 * kBoxInset) * column / 2 + 4, (frameHeight - 2 * kBoxInset) * row / 2 + 4, 8, 8);
}

bool handleActive(quint64 closesType, int column, int row)
{
    if (column == 1 && row == 1)
        return false;
    if (closesType & ClosesAllButBottomRight)
        return column == 2 && row == 0;
    return true;
}

QPoint hitHandle(const QPointF &point, double frameWidth, double frameHeight, quint64 closesType)
{
    QPoint hit(0, 0);
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) {
            if (handleActive(closesType, c, r) && handleSquare(frameWidth, frameHeight, c, r).contains(point))
                hit = QPoint(c + 1, r + 1);
        }
    }
    return hit;
}

QString handleCursorName(int index)
{
    switch (index) {
    case 10:
    case 18:
        return QStringLiteral("cur_resizenortheastsouthwest");
    case 11:
    case 17:
        return QStringLiteral("cur_resizeeastwest");
    case 12:
    case 16:
        return QStringLiteral("cur_resizenorthwestsoutheast");
    case 13:
    case 15:
        return QStringLiteral("cur_resizenorthsouth");
    default:
        return QString();
    }
}

bool showsAnchor(quint64 closesType)
{
    return closesType != ClosesAllButBottomRight;
}

} // namespace annotations
