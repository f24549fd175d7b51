/*
 * Paints a diamond whose colour follows one highlight flag and passes presses on to a delegate.
 * Changing the flag also renews the tooltip and accessible name, which is why the constructor goes
 * through setHighlight too.
 */
#include "app/timeline/inspector/RhombusView.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

const QString RhombusView::kIdentifier = QStringLiteral("Rhombus");

RhombusView::RhombusView(QWidget *parent) : QWidget(parent)
{
    setObjectName(kIdentifier);
    setHighlight(false);
}

void RhombusView::setHighlight(bool highlight)
{
    m_highlight = highlight;
    const QString action = highlight ? tr("Remove Keyframe") : tr("Add Keyframe");
    setToolTip(action);
    setAccessibleName(action);
    update();
}

QColor RhombusView::fillColor() const
{
    return m_highlight ? QColor(255, 195, 0) : QColor(Qt::lightGray);
}

void RhombusView::paintEvent(QPaintEvent *)
{
    // The square is drawn turned by 45 degrees about the centre.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    // Half the shorter side keeps the corners inside the widget: at 20 by 16 the centre is (10, 8)
    // and the corners are (10, 0), (18, 8), (10, 16) and (2, 8).
    const double half = std::min(width(), height()) / 2.0;
    const QPointF corners[] = {{centre.x(), centre.y() - half},
                               {centre.x() + half, centre.y()},
                               {centre.x(), centre.y() + half},
                               {centre.x() - half, centre.y()}};
    painter.setPen(Qt::NoPen);
    painter.setBrush(fillColor());
    painter.drawPolygon(corners, 4);
}

void RhombusView::mousePressEvent(QMouseEvent *event)
{
    // Accepted even while disabled, so the press does not travel on to the parent row.
    event->accept();
    if (m_enabled && m_delegate) m_delegate->clickEvent(this);
}
