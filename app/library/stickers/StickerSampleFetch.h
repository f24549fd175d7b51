#pragma once
// The sample animation of a sticker pack's download page, kept in the
// Caches folder as "stickerSamples/<SHA-1 of the URL, hex>" with ".gif" or
// ".png" taken from the content. A copy already there is used as it is;
// otherwise the URL is fetched on the pool (at most kMaxBytes, the
// "networkRequestTimeout" as a stall limit), and a 2xx reply that is a GIF
// or PNG picture is written there atomically; nothing else is kept. The
// answer (the file's path, or empty) comes on the main thread, and not at
// all once `context` is gone.

#include <QtCore/QString>

#include <functional>

class QObject;

class StickerSampleFetch {
public:
    static constexpr qint64 kMaxBytes = 16LL * 1024 * 1024;

    StickerSampleFetch() = delete;

    static void fetch(QObject *context, const QString &url, std::function<void(const QString &path)> done);
    // "<Caches>/stickerSamples".
    static QString folder();
    // The cache path without its extension.
    static QString basePath(const QString &url);
    // "gif", "png", or empty for other content.
    static QString extensionOf(const QByteArray &content);
};
