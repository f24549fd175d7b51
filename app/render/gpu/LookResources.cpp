#include "app/render/gpu/LookResources.h"

#include "platform/foundation/StandardFolders.h"

#include <QtCore/QFile>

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
    const QString path = platform::StandardFolders::resourcePath(QStringLiteral("looks/") + fileName);
    QImage image(path);
    if (image.isNull()) qCWarning(lcLooks) << "look picture missing, the look is left out:" << path;
    return image;
}
