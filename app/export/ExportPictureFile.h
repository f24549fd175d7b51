#pragma once
// Reads the picture file of a picture or sketch annotation for the export:
// the header is checked first (a side of at most 16384 pixels, at most 64
// megapixels), then the bytes are decoded by the canvas library's picture
// decoding. Answers a premultiplied ARGB32 picture, or a null one with the
// reason. Any thread.

#include <QtCore/QString>
#include <QtGui/QImage>

namespace ExportPictureFile {

struct Result {
    QImage picture;
    QString error;
};

Result read(const QString &path);

} // namespace ExportPictureFile
