#pragma once

#include <QtCore/QRect>

class QImage;

// The bounds of the pixels painted more than half opaque.
QRect inkBounds(const QImage &image);
