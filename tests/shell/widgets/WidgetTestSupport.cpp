/*
 * Shows test windows, takes pictures of them and feeds them wheel events. A test calls showAndWait
 * first, because wheelAt needs the native window handle that showing creates. wheelAt turns the
 * position into window coordinates and runs the event loop once before it returns, so scroll
 * positions can be read straight after it.
 */
#include "tests/shell/widgets/WidgetTestSupport.h"
#include "tests/support/TestPaths.h"

#include <QtCore/QDir>
#include <QtCore/QRegularExpression>
#include <QtCore/QCoreApplication>
#include <QtGui/QPixmap>
#include <QtGui/QWindow>
#include <QtGui/QWheelEvent>
#include <QtTest/QSpontaneKeyEvent>
#include <QtTest/QTest>
#include <QtWidgets/QWidget>

#include <cstdlib>

namespace shelltest {

QImage saveShot(QWidget *widget, const QString &name)
{
    const QImage shot = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QDir().mkpath(quiblet::test::outputFolder("QUIBLET_SHOTS_DIR"));
    QString fileName = name;
    // Each run of other characters becomes one hyphen, so "a b/c" is saved as "a-b-c" and a slash
    // cannot lead into another folder.
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9.-]+"));
    fileName.replace(unsafe, QStringLiteral("-"));
    shot.save(quiblet::test::outputFolder("QUIBLET_SHOTS_DIR") + QLatin1Char('/') + fileName + QStringLiteral(".png"));
    return shot;
}

void showAndWait(QWidget *window)
{
    window->show();
    // Waiting in vain ends the whole process, since a failed check in a helper would let the
    // calling test go on without a window.
    if (!QTest::qWaitForWindowExposed(window)) std::abort();
}

// Alpha is left out of the comparison.
bool near(const QColor &a, const QColor &b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

void wheelAt(QWidget *widget, QPoint at, QPoint angleDelta, QPoint pixelDelta, Qt::KeyboardModifiers modifiers)
{
    QWindow *handle = widget->window()->windowHandle();
    const QPoint local = widget->mapTo(widget->window(), at);
    QWheelEvent event(QPointF(local), QPointF(handle->mapToGlobal(local)), pixelDelta, angleDelta, Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    // As from the display: delivered through the window, which hit-tests it
    // and lets an ignored wheel travel to the views behind. (sendEvent would
    // mark the event as synthesized, and those never travel.)
    QSpontaneKeyEvent::setSpontaneous(&event);
    QCoreApplication::instance()->notify(handle, &event);
    QCoreApplication::processEvents();
}

} // namespace shelltest
