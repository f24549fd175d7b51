#pragma once
// Sticker pictures and pack archives for the tests: PNGs from QImage, GIFs
// from ffmpeg, archives from our ZipArchive or, for hostile ones, from
// Python's zipfile.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtGui/QColor>

namespace stickers_test {

QByteArray pngBytes(const QColor &color, int side = 8);
// An animated GIF made by ffmpeg (empty when ffmpeg fails).
QByteArray gifBytes();
// An archive of the given entries (name, bytes), written with ZipArchive.
QByteArray zipBytes(const QList<QPair<QString, QByteArray>> &entries);
// Writes bytes to a file; false when it cannot.
bool writeFile(const QString &path, const QByteArray &data);
QByteArray readFile(const QString &path);
// Every file, folder and link below `folder`, relative, sorted; folders end in "/".
QStringList treeOf(const QString &folder);

} // namespace stickers_test
