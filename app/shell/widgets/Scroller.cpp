/*
 * Replaces the style's scroll bar painting with a flat fill and a rounded knob, while QScrollBar
 * keeps handling the input.
 */
#include "app/shell/widgets/Scroller.h"

#include <QtGui/QPainter>
#include <QtWidgets/QStyleOptionSlider>

Scroller::Scroller(Qt::Orientation orientation, QWidget *parent) : QScrollBar(orientation, parent) {}

void Scroller::setBgColor(const QColor &color)
{
    m_bgColor = color;
    update();
}

void Scroller::paintEvent(QPaintEvent *event)
{
    // A default QColor is invalid, so this holds until setBgColor gets a valid colour.
    if (!m_bgColor.isValid()) {
        QScrollBar::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), m_bgColor);
    QStyleOptionSlider option;
    initStyleOption(&option);
    // Asking the style for the knob's place keeps the drawing in line with where the mouse grabs
    // it.
    const QRect knob = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(128, 128, 128, 200));
    const QRectF inset = QRectF(knob).adjusted(2, 2, -2, -2);
    const qreal radius = qMin(inset.width(), inset.height()) / 2;
    painter.drawRoundedRect(inset, radius, radius);
}
