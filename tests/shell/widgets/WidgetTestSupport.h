#pragma once
// Helpers of the shell widget tests: screenshots into the build folder,
// pixel probes and waiting for a window to show.

#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QString>

class QWidget;

namespace shelltest {

// Grabs `widget` (at one pixel per point) and saves it as "<name>.png" in
// the tests' screenshot folder; returns the picture.
QImage saveShot(QWidget *widget, const QString &name);
// Shows `window` and waits until it is exposed on the display.
void showAndWait(QWidget *window);
// Whether two colours differ by at most `tolerance` in every channel.
bool near(const QColor &a, const QColor &b, int tolerance = 24);

// How many descendants of `parent` are of the C++ class T (findChildren
// goes by the meta-object, which classes without Q_OBJECT share).
template <typename T>
int countOf(const QObject *parent)
{
    int count = 0;
    for (QObject *child : parent->findChildren<QObject *>()) count += dynamic_cast<T *>(child) ? 1 : 0;
    return count;
}

// Sends a wheel event at `at` in `widget` to its window, as the display
// would (hit-tested there, and free to travel to the views behind).
void wheelAt(QWidget *widget, QPoint at, QPoint angleDelta, QPoint pixelDelta = {},
             Qt::KeyboardModifiers modifiers = {});

} // namespace shelltest
