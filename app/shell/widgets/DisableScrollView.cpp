/*
 * Ignores wheel events, so that Qt offers them to the parent widget.
 */
#include "app/shell/widgets/DisableScrollView.h"

#include <QtGui/QWheelEvent>

DisableScrollView::DisableScrollView(QWidget *parent) : QScrollArea(parent) {}

void DisableScrollView::wheelEvent(QWheelEvent *event)
{
    event->ignore();
}
