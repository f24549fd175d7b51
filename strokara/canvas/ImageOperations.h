#pragma once
// Picture operations shared by the canvas library and the application:
// pictures from bitmaps, encoded data and files, encoding as PNG, JPEG or
// another bitmap file type, and a picture's bitmap. Pictures are QImage in
// Format_RGBA8888_Premultiplied. Stateless; any thread.

#include "strokara/StrokaraExport.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtGui/QImage>

namespace strokara {

class STROKARA_EXPORT ImageOperations {
public:
    enum class FileType { Png, Jpeg, Tiff, Bmp, Gif };

    // A picture of the bitmap's pixel size (a null bitmap gives a null picture).
    static QImage imageWithCGImage(const QImage &bitmap);
    // A picture decoded from encoded data; a null picture when the data is no picture.
    static QImage imageWithData(const QByteArray &data);
    // A picture read from a file; a null picture when it is missing or no picture.
    static QImage imageWithContentsOfFile(const QString &path);
    // The picture encoded in that file type with the encoder's defaults;
    // empty for a null picture or when encoding fails.
    static QByteArray dataOfImageType(const QImage &image, FileType type);
    static QByteArray dataOfPNGFile(const QImage &image);
    static QByteArray dataOfJPEGFile(const QImage &image);
    // The picture's bitmap for its whole size.
    static QImage CGImage(const QImage &image);
};

// The picture's PNG encoding (dataOfPNGFile).
STROKARA_EXPORT QByteArray UIImagePNGRepresentation(const QImage &image);

} // namespace strokara
