/*
 * Counts nested event calls, so the widget reads as busy until the outermost one returns.
 */
#include "app/timeline/view/LayerRowWidget.h"

bool LayerRowWidget::event(QEvent *event)
{
    ++m_handlingEvent;
    const bool handled = QWidget::event(event);
    --m_handlingEvent;
    return handled;
}
