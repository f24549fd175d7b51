/*
 * Lies over its parent and accepts the mouse, wheel and context-menu events it gets, which stops
 * Qt from passing them on to the parent. An event filter on the parent keeps the two the same
 * size.
 */
#include "app/shell/window/MaskView.h"

#include <QtGui/QContextMenuEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>

MaskView::MaskView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    if (parent) {
        setGeometry(parent->rect());
        parent->installEventFilter(this);
    }
}

bool MaskView::eventFilter(QObject *watched, QEvent *event)
{
    // The resize is only observed: the base filter returns false, so the parent still handles it.
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void MaskView::mousePressEvent(QMouseEvent *event) { event->accept(); }
void MaskView::mouseReleaseEvent(QMouseEvent *event) { event->accept(); }
void MaskView::mouseDoubleClickEvent(QMouseEvent *event) { event->accept(); }
void MaskView::mouseMoveEvent(QMouseEvent *event) { event->accept(); }
void MaskView::wheelEvent(QWheelEvent *event) { event->accept(); }
void MaskView::contextMenuEvent(QContextMenuEvent *event) { event->accept(); }
