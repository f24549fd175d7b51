/*
 * Covers a host with a veil that swallows clicks and keeps a spinner centred. The overlay is a
 * child of its host and is found again by searching the children, so no separate record of it is
 * kept. Its event filter copies the host's size on each resize, and its own resize event then
 * recentres the spinner.
 */
#include "app/shell/widgets/CustomWaitingView.h"

#include "app/shell/widgets/BusySpinner.h"
#include "app/shell/widgets/ViewCentering.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

CustomWaitingView::CustomWaitingView(const QRect &frame, QWidget *parent)
    : QWidget(parent), m_indicator(new BusySpinner(this))
{
    setGeometry(frame);
    shell::centerInParent(m_indicator);
}

void CustomWaitingView::startAnimation()
{
    m_indicator->startAnimation();
}

CustomWaitingView *CustomWaitingView::overlayOf(QWidget *host)
{
    if (!host) return nullptr;
    for (QObject *child : host->children()) {
        // The class has no Q_OBJECT macro, so qobject_cast could not tell it from other widgets.
        if (auto *overlay = dynamic_cast<CustomWaitingView *>(child)) return overlay;
    }
    return nullptr;
}

CustomWaitingView *CustomWaitingView::showOver(QWidget *host)
{
    if (!host) return nullptr;
    removeFrom(host);
    auto *overlay = new CustomWaitingView(host->rect(), host);
    host->installEventFilter(overlay);
    overlay->show();
    overlay->raise();
    overlay->startAnimation();
    return overlay;
}

void CustomWaitingView::removeFrom(QWidget *host)
{
    // Deleting null does nothing. The deletion is immediate, so a pointer obtained earlier from
    // showOver dangles afterwards; Qt drops the event filter along with the overlay.
    delete overlayOf(host);
}

bool CustomWaitingView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    // The base filter returns false, so the host still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void CustomWaitingView::resizeEvent(QResizeEvent *)
{
    shell::centerInParent(m_indicator);
}

void CustomWaitingView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgbF(1, 1, 1, 0.5));
}

void CustomWaitingView::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void CustomWaitingView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void CustomWaitingView::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
}
