#pragma once
// Picture files whose headers claim sizes their bytes do not hold: a PNG
// with only its IHDR chunk and a GIF of 1 x 1 frames on a large screen.

#include <QtCore/QByteArray>
#include <QtCore/QSize>

namespace quiblet::test {

QByteArray pngHeader(QSize size);
// `frames` frames of 1 x 1 pixels on a `side` x `side` logical screen.
QByteArray gifHeader(int side, int frames);

} // namespace quiblet::test
