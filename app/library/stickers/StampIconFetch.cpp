/*
 * Downloads a pack icon on the pool, checks that it decodes as a picture and saves it under the
 * given path. The request is built on the calling thread, and the worker uses only copies of it
 * and of the path.
 */
#include "app/library/stickers/StampIconFetch.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/PictureSizeGuard.h"
#include "platform/net/HttpClient.h"
#include "platform/net/NetworkSettings.h"

#include <QtCore/QBuffer>
#include <QtCore/QSaveFile>
#include <QtGui/QImageReader>

bool StampIconFetch::isIconPicture(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    // The size is checked before decoding, so an oversized picture is refused before its pixels
    // are read. A format that cannot tell its size is refused too. The 64-bit product cannot
    // overflow.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > platform::kMaximumPictureSide || size.height() > platform::kMaximumPictureSide
        || qint64(size.width()) * size.height() > platform::kMaximumPicturePixels)
        return false;
    return !reader.read().isNull();
}

void StampIconFetch::fetch(QObject *context, const QString &url, const QString &iconPath, std::function<void(bool)> done)
{
    const platform::net::NetworkSettings settings = platform::net::NetworkSettings::current();
    platform::net::HttpRequest request;
    request.url = url.toUtf8();
    request.caFile = settings.caFile;
    request.timeoutMs = settings.requestTimeoutMs;
    request.maxReplyBytes = kMaxIconBytes;
    platform::dispatchGlobalThenMain(
        context,
        [request, iconPath] {
            const platform::net::HttpResponse response = platform::net::HttpClient::perform(request);
            if (!response.error.isNull() || response.statusCode < 200 || response.statusCode > 299) return false;
            if (!isIconPicture(response.body)) return false;
            // The data goes to a temporary file that replaces the icon only on commit, so a short
            // write leaves the target as it was.
            QSaveFile file(iconPath);
            return file.open(QIODevice::WriteOnly) && file.write(response.body) == response.body.size() && file.commit();
        },
        std::move(done));
}
