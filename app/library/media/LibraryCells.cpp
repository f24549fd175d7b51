/*
 * Paints the header and media rows of the library list without keeping state. The rectangle
 * helpers derive each part from the row's rectangle, and paint() fills the boxes first, then lays
 * the picture, name, time and frame over them. Font, pen, brush and render hint are left changed
 * on the painter, so a caller that needs the old ones must save them.
 */
#include "app/library/media/LibraryCells.h"

#include "app/shell/widgets/PixelFont.h"

#include <QtGui/QPainter>

namespace {

const QColor kHeaderBackground(30, 30, 30);
const QColor kHeaderText(150, 150, 150);
const QColor kRowBackground(44, 44, 44);
const QColor kBoxMenuOpen(211, 211, 211);
const QColor kFrame(0, 255, 166);
const QColor kTimeText(170, 170, 170);
constexpr int kTimeWidth = 80;

} // namespace

void LibraryHeadCell::paint(QPainter &painter, const QRect &rect, const QString &name1, const QString &name2)
{
    painter.fillRect(rect, kHeaderBackground);
    painter.setFont(shell::pixelFont(11));
    painter.setPen(kHeaderText);
    painter.drawText(rect.adjusted(8, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter, name1);
    painter.drawText(rect.adjusted(8, 0, -8, 0), Qt::AlignRight | Qt::AlignVCenter, name2);
}

QRect LibrarySourceCell::leftBox(const QRect &row) { return QRect(row.left() + 2, row.top() + 2, 50, row.height() - 4); }

// Starts where the left box ends: in a row 300 wide at x 0 the left box covers 2 to 51 and this
// one 52 to 297, leaving 2 pixels free on each side.
QRect LibrarySourceCell::rightBox(const QRect &row)
{
    return QRect(row.left() + 52, row.top() + 2, row.width() - 54, row.height() - 4);
}

QRect LibrarySourceCell::pictureRect(const QRect &row) { return QRect(row.left() + 6, row.top() + 5, 38, 38); }

QRect LibrarySourceCell::nameRect(const QRect &row)
{
    // The width leaves room for the time: a row of 300 gives the name 160 pixels.
    return QRect(row.left() + kNameLeft, row.top() + 4, row.width() - 60 - kTimeWidth, 20);
}

QRect LibrarySourceCell::timeRect(const QRect &row)
{
    // QRect::right() is the last column, not the one after it: a row of 300 at x 0 has 299, so the
    // time starts at 213.
    return QRect(row.right() - kTimeWidth - 6, row.top() + 4, kTimeWidth, 20);
}

void LibrarySourceCell::paint(QPainter &painter, const QRect &rect, const Look &look)
{
    painter.fillRect(rect, kRowBackground);
    const QColor box = look.menuOpen ? kBoxMenuOpen : QColor(Qt::black);
    painter.fillRect(leftBox(rect), box);
    painter.fillRect(rightBox(rect), box);
    if (!look.picture.isNull()) {
        const QRect area = pictureRect(rect);
        // Fits the picture into the square without distortion, enlarging small ones as well: 1920
        // x 1080 becomes 38 x 21, then is centred.
        QRect target(QPoint(), look.picture.size().scaled(area.size(), Qt::KeepAspectRatio));
        target.moveCenter(area.center());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, look.picture);
    }
    // Set before the name is shortened, since fontMetrics() measures with the current font.
    painter.setFont(shell::pixelFont(12));
    if (!look.editing) {
        painter.setPen(look.menuOpen ? QColor(Qt::black) : QColor(Qt::white));
        painter.drawText(nameRect(rect), Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(look.name, Qt::ElideMiddle, nameRect(rect).width()));
    }
    painter.setFont(shell::pixelFont(11));
    painter.setPen(kTimeText);
    painter.drawText(timeRect(rect), Qt::AlignRight | Qt::AlignVCenter, look.time);
    if (look.framed) {
        painter.setPen(QPen(kFrame, 2));
        painter.setBrush(Qt::NoBrush);
        // A 2-pixel pen is centred on its line, so moving the line in by 1 keeps the whole frame
        // inside the row.
        painter.drawRect(QRectF(rect).adjusted(1, 1, -1, -1));
    }
}
