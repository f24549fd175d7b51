/*
 * Shows the window and sets it active inside the application, then waits until the application
 * reports it, giving up after the timeout.
 */
#include "tests/support/WindowFocus.h"

#include "tests/support/EventWait.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace quiblet::test {

bool makeActive(QWidget *window, int timeoutMs)
{
    if (!window->isVisible()) window->show();
    // Qt marks setActiveWindow as deprecated; the warning is silenced for this call alone.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QApplication::setActiveWindow(window);
    QT_WARNING_POP
    return waitUntil([window] { return QApplication::activeWindow() == window; }, timeoutMs);
}

} // namespace quiblet::test
