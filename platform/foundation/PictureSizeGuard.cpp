#include "platform/foundation/PictureSizeGuard.h"

#include <QtCore/QFile>
#include <QtGui/QImageReader>

#include <algorithm>

namespace platform {

namespace {

// A GIF's logical screen, which its frames are decoded into: the reader
// reports a frame's size instead when the screen is far larger.
QSize gifScreenSize(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = file.read(10);
    if (head.size() < 10 || !head.startsWith("GIF8"))
        return {};
    auto le16 = [&](int at) { return int(quint8(head[at])) | int(quint8(head[at + 1])) << 8; };
    return QSize(le16(6), le16(8));
}

} // namespace

bool isPictureSizeAcceptable(const QString &path)
{
    QImageReader reader(path);
    if (!reader.canRead())
        return false;
    QSize size = reader.size();
    if (reader.format() == "gif")
        size = size.expandedTo(gifScreenSize(path));
    const qint64 width = size.width();
    const qint64 height = size.height();
    if (width <= 0 || height <= 0 || width > kMaximumPictureSide || height > kMaximumPictureSide
        || width * height > kMaximumPicturePixels)
        return false;
    if (!reader.supportsAnimation())
        return true;
    // A header that cannot count its frames counts as one frame.
    const qint64 frames = std::max(1, reader.imageCount());
    return frames * width * height * 4 <= kMaximumAnimationBytes;
}

bool isPictureUsable(const QString &path)
{
    if (!isPictureSizeAcceptable(path)) return false;
    QImageReader reader(path);
    return !reader.read().isNull();
}

} // namespace platform
