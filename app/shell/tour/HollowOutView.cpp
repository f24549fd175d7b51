/*
 * Paints a half-opaque black layer around a rectangle that is left untouched, and lets mouse
 * events pass to what lies below.
 */
#include "app/shell/tour/HollowOutView.h"

#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtGui/QRegion>

HollowOutView::HollowOutView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void HollowOutView::hollowOutViewSubViewRect(const QRect &rect)
{
    m_hollowOutRect = rect;
    update();
}

void HollowOutView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // An empty rectangle subtracts nothing, so the whole view is then dimmed.
    painter.setClipRegion(event->region() - QRegion(m_hollowOutRect));
    painter.fillRect(rect(), QColor::fromRgbF(0, 0, 0, 0.5));
}
