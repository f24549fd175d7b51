/*
 * Moves the horizontal bar by the wheel's sideways movement and reports it through the
 * notification center. Each step restarts a single-shot timer, so the end is reported once, after
 * the steps stop.
 */
#include "app/shell/widgets/MyScrollView.h"

#include "platform/foundation/NotificationCenter.h"

#include <QtCore/QTimer>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QScrollBar>

#include <cmath>

const QString MyScrollView::kDidLiveScroll = QStringLiteral("NSScrollViewDidLiveScrollNotification");
const QString MyScrollView::kDidEndLiveScroll = QStringLiteral("NSScrollViewDidEndLiveScrollNotification");

MyScrollView::MyScrollView(QWidget *parent) : QScrollArea(parent), m_endTimer(new QTimer(this))
{
    m_endTimer->setSingleShot(true);
    m_endTimer->setInterval(kEndDelayMilliseconds);
    connect(m_endTimer, &QTimer::timeout, this, &MyScrollView::endScroll);
}

void MyScrollView::endScroll()
{
    platform::NotificationCenter::defaultCenter().postNotification(kDidEndLiveScroll);
}

void MyScrollView::wheelEvent(QWheelEvent *event)
{
    // Pixel deltas are used as they come; otherwise one notch of 120 becomes 120 * 30 / 120 = 30
    // px.
    QPointF delta = event->pixelDelta().isNull() ? QPointF(event->angleDelta()) * (kPixelsPerNotch / 120.0)
                                                 : QPointF(event->pixelDelta());
    if ((event->modifiers() & Qt::ShiftModifier) && delta.x() == 0) delta = QPointF(delta.y(), 0);
    // The comparison is strict, so movement equal in both directions is handled here.
    if (std::abs(delta.y()) > std::abs(delta.x())) {
        event->ignore();
        return;
    }
    event->accept();
    m_endTimer->stop();
    QScrollBar *bar = horizontalScrollBar();
    // A positive delta lowers the value: from 100, a delta of 30 leads to 70. The bar clamps at
    // its ends, but the notifications are still posted there.
    bar->setValue(bar->value() - qRound(delta.x()));
    m_endTimer->start();
    platform::NotificationCenter::defaultCenter().postNotification(kDidLiveScroll,
                                                                   QVariant::fromValue<QObject *>(this));
}
