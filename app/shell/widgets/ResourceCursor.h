#pragma once
// Cursors of our own pictures: "cursors/<name>.png" in the resources (drawn
// by tools/cursorgen), with the hot spot given; the arrow when the picture
// is missing. Each name and hot spot is read once. Main thread.

#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtGui/QCursor>

namespace shell {

QCursor resourceCursor(const QString &name, QPoint hotSpot);

} // namespace shell
