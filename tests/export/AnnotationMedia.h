#pragma once
// Pictures for the annotation tests, made by Qt and ffmpeg: stickers with a
// corner marker, solid pictures, a GIF of solid frames, a damaged PNG and
// a PNG too wide to be decoded.

#include <QtCore/QRectF>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>

namespace export_test {

// A y-up rectangle of a frame `height` tall given by its y-down place.
QRectF upRect(double x, double yDown, double width, double height, double frameHeight = 180);

// A `side` square picture of `colour` with a `marker` square of a fifth of
// the side at its top left; empty on failure.
QString markedSticker(const QString &folder, const QString &name, int side, const QColor &colour,
                      const QColor &marker);
// An animated GIF of solid frames of the given colour names, each shown
// `frameSeconds`; empty on failure.
QString solidGif(const QString &folder, const QString &name, const QStringList &colours, double frameSeconds,
                 QSize size);
// A file that starts like a PNG and breaks off into noise.
QString damagedPng(const QString &folder, const QString &name);

} // namespace export_test
