/*
 * Paints the track and then the progress over it, both at mid height. The setters store their
 * values unchecked and ask for a repaint; paintEvent corrects the line width and total in place,
 * so their getters return corrected values only after a paint.
 */
#include "app/shell/widgets/LineProcessView.h"

#include "app/shell/widgets/UnitFraction.h"

#include <QtGui/QPainter>

LineProcessView::LineProcessView(QWidget *parent) : QWidget(parent) {}

void LineProcessView::setCurrentProcess(float value)
{
    m_currentProcess = value;
    update();
}

void LineProcessView::setTotalProcess(float value)
{
    m_totalProcess = value;
    update();
}

void LineProcessView::setBgColor(const QColor &color)
{
    m_bgColor = color;
    update();
}

void LineProcessView::setForeColor(const QColor &color)
{
    m_foreColor = color;
    update();
}

void LineProcessView::setLineWidth(qint64 width)
{
    m_lineWidth = width;
    update();
}

void LineProcessView::paintEvent(QPaintEvent *)
{
    if (m_lineWidth < 1) m_lineWidth = 2;
    QPainter painter(this);
    const qreal y = height() / 2.0;
    painter.setPen(QPen(m_bgColor, qreal(m_lineWidth), Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(0, y), QPointF(width(), y));
    // A total of zero or less leaves just the track, which also rules out dividing by zero. With
    // current and total both 0.5, the total becomes 1 and half the width is drawn.
    if (m_totalProcess > 0) {
        if (m_totalProcess < 1) m_totalProcess = 1;
        const double fraction = shell::unitFraction(double(m_currentProcess) / double(m_totalProcess));
        if (fraction > 0) {
            painter.setPen(QPen(m_foreColor, qreal(m_lineWidth), Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(QPointF(0, y), QPointF(fraction * width(), y));
        }
    }
}
