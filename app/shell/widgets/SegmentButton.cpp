/*
 * Paints one segment from a path that depends on its type, either filled or stroked, with the
 * title over it. The type and highlight setters only store state; setSegmentType and
 * setIsHighlight also ask for a repaint, while setType does not. Choosing a segment is left to
 * whoever handles the click.
 */
#include "app/shell/widgets/SegmentButton.h"

#include "app/shell/widgets/PixelFont.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

const QColor SegmentButton::kAccent(0, 255, 166);

namespace {

constexpr qreal kCorner = 12;
const QColor kDarkTitle(51, 51, 51);

// The outline in widget coordinates (y down); the top and bottom edges sit
// half a pixel inside so a one-pixel stroke stays within the bounds.
QPainterPath outline(int type, qreal w, qreal h)
{
    const qreal top = 0.5;
    const qreal bottom = h - 0.5;
    QPainterPath path;
    // Type 0 draws its own right edge, while the other shapes leave their left edge open.
    // Neighbours therefore share one line instead of drawing a double one.
    switch (type) {
    case 0:
        path.moveTo(w, top);
        path.lineTo(kCorner, top);
        // Both control points sit on the corner itself, which pulls the curve closer to it than a
        // circular arc of 12 pixels would run.
        path.cubicTo(0, top, 0, top, 0, top + kCorner);
        path.lineTo(0, bottom - kCorner);
        path.cubicTo(0, bottom, 0, bottom, kCorner, bottom);
        path.lineTo(w, bottom);
        path.lineTo(w, top);
        break;
    case 2:
        path.moveTo(0, bottom);
        path.lineTo(w - kCorner, bottom);
        path.cubicTo(w, bottom, w, bottom, w, bottom - kCorner);
        path.lineTo(w, top + kCorner);
        path.cubicTo(w, top, w, top, w - kCorner, top);
        path.lineTo(0, top);
        break;
    // Any type other than 0 and 2 is drawn as a middle segment.
    default:
        // The left edge stays open: it is the previous segment's right edge.
        path.moveTo(0, bottom);
        path.lineTo(w, bottom);
        path.lineTo(w, top);
        path.lineTo(0, top);
        break;
    }
    return path;
}

} // namespace

SegmentButton::SegmentButton(QWidget *parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setFont(shell::pixelFont(11));
}

void SegmentButton::setSegmentType(int type)
{
    m_type = type;
    update();
}

void SegmentButton::setIsHighlight(bool highlight)
{
    m_isHighlight = highlight;
    update();
}

void SegmentButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = outline(m_type, width(), height());
    if (m_isHighlight) {
        // Filling closes an open path implicitly, so the missing left edge does not matter here.
        painter.fillPath(path, kAccent);
    } else {
        painter.setPen(QPen(kAccent, 1));
        painter.drawPath(path);
    }
    painter.setPen(m_isHighlight ? kDarkTitle : kAccent);
    painter.setFont(font());
    // The title is centred in a 15-pixel band halfway down: at a height of 25 the band starts at y
    // = 5.
    painter.drawText(QRectF(0, (height() - 15) / 2.0, width(), 15), Qt::AlignCenter, text());
}
