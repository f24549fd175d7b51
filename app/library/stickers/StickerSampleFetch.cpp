/*
 * Gives callers a local file for a sample's address, downloading it on the global pool when the
 * cache has none. The cache name is a hash of the address plus an extension taken from the
 * content, so no index is needed. Every failure comes back as an empty path.
 */
#include "app/library/stickers/StickerSampleFetch.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/StandardFolders.h"
#include "platform/net/HttpClient.h"
#include "platform/net/NetworkSettings.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>

namespace {

const QStringList kExtensions{QStringLiteral("gif"), QStringLiteral("png")};

// The sample of `url` in the cache, fetching it first when missing.
QString sampleFile(const QString &url, const platform::net::NetworkSettings &settings)
{
    const QString base = StickerSampleFetch::basePath(url);
    // The extension depends on content not yet known, so both are tried. A cached file is used
    // without asking the server again.
    for (const QString &extension : kExtensions)
        if (QFileInfo(base + QLatin1Char('.') + extension).isFile()) return base + QLatin1Char('.') + extension;

    platform::net::HttpRequest request;
    request.url = url.toUtf8();
    request.caFile = settings.caFile;
    request.connectTimeoutMs = settings.requestTimeoutMs;
    request.stallTimeoutMs = settings.requestTimeoutMs;
    request.maxReplyBytes = StickerSampleFetch::kMaxBytes;
    const platform::net::HttpResponse response = platform::net::HttpClient::perform(request);
    // Nothing is stored on a failed request, so the next call for this address tries again.
    if (!response.error.isNull() || response.statusCode < 200 || response.statusCode > 299) return {};
    const QString extension = StickerSampleFetch::extensionOf(response.body);
    if (extension.isEmpty()) return {};
    QDir().mkpath(StickerSampleFetch::folder());
    const QString path = base + QLatin1Char('.') + extension;
    QSaveFile file(path);
    // QSaveFile writes a temporary file and renames it on commit, so the lookup above never finds
    // a partial sample. Without the fallback, opening fails where no temporary file can be made,
    // instead of writing in place.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly) || file.write(response.body) != response.body.size() || !file.commit()) return {};
    return path;
}

} // namespace

QString StickerSampleFetch::folder()
{
    return platform::StandardFolders::cachesDirectory() + QStringLiteral("/stickerSamples");
}

QString StickerSampleFetch::basePath(const QString &url)
{
    // The hash gives forty hex digits whatever the address, so its slashes and query never reach
    // the file name.
    return folder() + QLatin1Char('/')
        + QString::fromLatin1(QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha1).toHex());
}

QString StickerSampleFetch::extensionOf(const QByteArray &content)
{
    // Only the leading signature is compared; the rest of the picture may still be damaged.
    if (content.startsWith("GIF87a") || content.startsWith("GIF89a")) return QStringLiteral("gif");
    if (content.startsWith("\x89PNG\r\n\x1a\n")) return QStringLiteral("png");
    return {};
}

void StickerSampleFetch::fetch(QObject *context, const QString &url, std::function<void(const QString &path)> done)
{
    if (url.isEmpty()) {
        // An empty address is answered through the main-thread dispatch too, without a request.
        platform::dispatchMain(context, [done = std::move(done)] { done(QString()); });
        return;
    }
    // Settings are read on the calling thread and copied into the job, so a later change does not
    // affect a running fetch.
    const platform::net::NetworkSettings settings = platform::net::NetworkSettings::current();
    platform::dispatchGlobalThenMain(context, [url, settings] { return sampleFile(url, settings); }, std::move(done));
}
