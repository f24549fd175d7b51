#include "app/shell/widgets/VolumnCalibView.h"

#include <QtGui/QPainter>

VolumnCalibView::VolumnCalibView(QWidget *parent) : QWidget(parent) {}

void VolumnCalibView::setIsDown(bool down)
{
    m_isDown = down;
    update();
}

void VolumnCalibView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(QPen(QColor(Qt::lightGray), 1));
    const float w = float(width());
    const qreal h = height();
    for (int i = 0; i <= 4; ++i) {
        // Half a pixel in, so a 1 px tick covers whole pixels.
        const qreal x = qreal(float(i) * (w - 2.0f) / 4.0f) + 0.5;
        const qreal length = (i % 2 == 0) ? 5 : 3;
        // Qt's y runs down: "down" ticks hang from the top edge.
        if (m_isDown) painter.drawLine(QPointF(x, 0), QPointF(x, length));
        else painter.drawLine(QPointF(x, h - length), QPointF(x, h));
    }
}
