#pragma once
// Fetches one pack icon into the icon folder. The icon file keeps the name
// "<iden>.pdf" but holds a PNG or SVG picture, read by its content. Only a
// 2xx reply of at most 1 MiB that decodes as a picture within the picture
// size limits is written, atomically; anything else leaves no file, so the
// next start tries again. Main thread; the transfer runs on the global pool.

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>

class StampIconFetch {
public:
    StampIconFetch() = delete;

    static constexpr qint64 kMaxIconBytes = 1024 * 1024;

    // `done(written)` runs on the main thread while `context` lives.
    static void fetch(QObject *context, const QString &url, const QString &iconPath, std::function<void(bool)> done);
    // Whether `data` is a picture an icon may be.
    static bool isIconPicture(const QByteArray &data);
};
