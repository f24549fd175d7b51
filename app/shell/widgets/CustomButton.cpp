/*
 * Paints nothing and consumes right-button presses and releases before the base class sees them;
 * other buttons get the usual click handling.
 */
#include "app/shell/widgets/CustomButton.h"

#include <QtGui/QMouseEvent>

CustomButton::CustomButton(QWidget *parent) : QAbstractButton(parent)
{
    // A click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
}

void CustomButton::paintEvent(QPaintEvent *) {}

void CustomButton::mousePressEvent(QMouseEvent *event)
{
    // Accepting the event keeps it from travelling on to the parent widget.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

void CustomButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}
