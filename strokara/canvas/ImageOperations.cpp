/*
 * Brings pictures into one premultiplied RGBA format on the way in and encodes them on the way
 * out. Bitmaps, encoded data and files all pass through asPicture, so callers of these loaders can
 * rely on one pixel layout. Failure shows as a null picture or empty bytes, which callers have to
 * check for.
 */
#include "strokara/canvas/ImageOperations.h"

#include <QtCore/QBuffer>
#include <QtGui/QImageReader>
#include <QtGui/QImageWriter>

namespace strokara {

namespace {

constexpr QImage::Format kPictureFormat = QImage::Format_RGBA8888_Premultiplied;

QImage asPicture(const QImage &image)
{
    if (image.isNull()) return QImage();
    // An image already in this format is returned as it is and shares its pixels, so no conversion
    // is paid for.
    return image.format() == kPictureFormat ? image : image.convertToFormat(kPictureFormat);
}

const char *formatName(ImageOperations::FileType type)
{
    switch (type) {
    case ImageOperations::FileType::Png: return "png";
    case ImageOperations::FileType::Jpeg: return "jpeg";
    case ImageOperations::FileType::Tiff: return "tiff";
    case ImageOperations::FileType::Bmp: return "bmp";
    case ImageOperations::FileType::Gif: return "gif";
    }
    return "png";
}

} // namespace

QImage ImageOperations::imageWithCGImage(const QImage &bitmap) { return asPicture(bitmap); }

QImage ImageOperations::imageWithData(const QByteArray &data)
{
    if (data.isEmpty()) return QImage();
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly)) return QImage();
    // No format is named, so the reader works it out from the data.
    QImageReader reader(&buffer);
    return asPicture(reader.read());
}

QImage ImageOperations::imageWithContentsOfFile(const QString &path)
{
    if (path.isEmpty()) return QImage();
    QImageReader reader(path);
    return asPicture(reader.read());
}

QByteArray ImageOperations::dataOfImageType(const QImage &image, FileType type)
{
    if (image.isNull()) return QByteArray();
    QByteArray data;
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::WriteOnly)) return QByteArray();
    QImageWriter writer(&buffer, formatName(type));
    // A format that Qt has no writer for fails here, and whatever was already written to data is
    // dropped.
    if (!writer.write(image)) return QByteArray();
    return data;
}

QByteArray ImageOperations::dataOfPNGFile(const QImage &image) { return dataOfImageType(image, FileType::Png); }
QByteArray ImageOperations::dataOfJPEGFile(const QImage &image) { return dataOfImageType(image, FileType::Jpeg); }

QImage ImageOperations::CGImage(const QImage &image) { return image; }

QByteArray UIImagePNGRepresentation(const QImage &image) { return ImageOperations::dataOfPNGFile(image); }

} // namespace strokara
