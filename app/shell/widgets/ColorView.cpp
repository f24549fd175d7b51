/*
 * Fills its bounds with one colour, as a plain or a rounded rectangle; each change of colour or
 * radius schedules a repaint.
 */
#include "app/shell/widgets/ColorView.h"

#include <QtGui/QPainter>

ColorView::ColorView(QWidget *parent) : QWidget(parent) {}

void ColorView::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void ColorView::setRadius(float radius)
{
    m_radius = radius;
    update();
}

void ColorView::paintEvent(QPaintEvent *)
{
    if (!m_color.isValid()) return;
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    // A radius of zero or below gives square corners, which need no smoothing.
    if (m_radius > 0) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
    } else {
        painter.drawRect(rect());
    }
}
