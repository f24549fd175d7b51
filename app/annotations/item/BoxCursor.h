#pragma once
// The cursors of a box: our own pictures "cursors/<name>.png" in the
// resources, hot spot (17, 17); the arrow when a picture is missing.

#include <QtCore/QString>
#include <QtGui/QCursor>

namespace annotations {

inline constexpr int kCursorHotSpot = 17;

QCursor boxCursor(const QString &name);

} // namespace annotations
