/*
 * Keeps wheel turns from scrolling by two routes: the view accepts its own wheel events without
 * acting on them, and an event filter stops those sent to either scroll bar.
 */
#include "app/shell/widgets/GuideScrollView.h"

#include <QtGui/QWheelEvent>
#include <QtWidgets/QScrollBar>

GuideScrollView::GuideScrollView(QWidget *parent)
    : QScrollArea(parent)
{
    horizontalScrollBar()->installEventFilter(this);
    verticalScrollBar()->installEventFilter(this);
}

void GuideScrollView::wheelEvent(QWheelEvent *event)
{
    event->accept();
}

bool GuideScrollView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel) {
        event->accept();
        return true;
    }
    return QScrollArea::eventFilter(watched, event);
}
