/*
 * A swatch that paints itself from its colour and highlight flag, whose setters each ask for a
 * repaint. A left press lights it before calling the handler, so the handler can still change the
 * highlight.
 */
#include "app/annotations/panel/BrushColorTickerView.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

namespace annotations {

namespace {

constexpr int kSide = 20;
// Each one-pixel stroke lies inside its ellipse's rectangle, on whole
// pixels: the path runs half a pixel in from the rectangle's edge.
QRectF strokeRect(double inset, const QSize &size)
{
    // For a 20-pixel side, inset 1 gives a path from 1.5 to 18.5, whose stroke covers 1 to 19.
    // Inset 3 covers 3 to 17, which leaves a one-pixel gap between ring and disc.
    return QRectF(inset + 0.5, inset + 0.5, size.width() - 2 * inset - 1, size.height() - 2 * inset - 1);
}

} // namespace

BrushColorTickerView::BrushColorTickerView(QWidget *parent) : QWidget(parent)
{
    setFixedSize(kSide, kSide);
}

QColor BrushColorTickerView::ringColor()
{
    return QColor(0, 255, 166);
}

void BrushColorTickerView::setColor(const QColor &color)
{
    // An invalid colour is stored as black, so color() stays valid.
    m_color = color.isValid() ? color : QColor(Qt::black);
    update();
}

void BrushColorTickerView::setIsHighlight(bool highlight)
{
    m_isHighlight = highlight;
    update();
}

void BrushColorTickerView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        // The base class ignores the press, which lets it go on to the parent widget.
        QWidget::mousePressEvent(event);
        return;
    }
    setIsHighlight(true);
    if (m_clickActionHandler)
        m_clickActionHandler(this);
}

void BrushColorTickerView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_isHighlight) {
        painter.setPen(QPen(ringColor(), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(strokeRect(1, size()));
    }
    painter.setPen(QPen(QColor(Qt::lightGray), 1));
    painter.setBrush(m_color);
    painter.drawEllipse(strokeRect(3, size()));
}

} // namespace annotations
