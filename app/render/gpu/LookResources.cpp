/*
 * Reads look shaders and pictures from the application's resource folder, logging failures and
 * answering them with null values that callers test. Shader text is read from disk at each call,
 * while decoded pictures stay in a map shared under a mutex.
 */
#include "app/render/gpu/LookResources.h"

#include "platform/foundation/StandardFolders.h"

#include <QtCore/QFile>

#include <map>
#include <mutex>

Q_LOGGING_CATEGORY(lcLooks, "quiblet.render.looks")

QString LookResources::fragmentShader(const QString &name)
{
    const QString path = platform::StandardFolders::resourcePath(QStringLiteral("shaders/looks/") + name + QStringLiteral(".fsh"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcLooks) << "look shader missing, the look is left out:" << path;
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

QImage LookResources::picture(const QString &fileName)
{
    // Decoded once per path: every look chain made loads its lookup picture.
    static std::mutex mutex;
    static std::map<QString, QImage> decoded;
    const QString path = platform::StandardFolders::resourcePath(QStringLiteral("looks/") + fileName);
    {
        // Held only for the search, so decoding does not block other threads. Two threads may
        // decode the same picture; emplace then keeps the first.
        const std::lock_guard<std::mutex> guard(mutex);
        const auto found = decoded.find(path);
        if (found != decoded.end()) return found->second;
    }
    QImage image(path);
    // A failure is not stored, so the next call tries the file again.
    if (image.isNull()) {
        qCWarning(lcLooks) << "look picture missing, the look is left out:" << path;
        return image;
    }
    const std::lock_guard<std::mutex> guard(mutex);
    decoded.emplace(path, image);
    return image;
}
