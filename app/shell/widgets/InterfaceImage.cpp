#include "app/shell/widgets/InterfaceImage.h"

#include "platform/foundation/StandardFolders.h"

#include <QtCore/QFileInfo>
#include <QtCore/QHash>

namespace shell {

QString InterfaceImage::pathNamed(const QString &baseName)
{
    if (baseName.isEmpty() || baseName.contains(QLatin1Char('/'))) return {};
    for (const char *extension : {".svg", ".png"}) {
        const QString path = platform::StandardFolders::resourcePath(QStringLiteral("images/") + baseName
                                                                     + QLatin1String(extension));
        if (QFileInfo(path).isFile()) return path;
    }
    return {};
}

QImage InterfaceImage::named(const QString &baseName)
{
    // The interface has a few dozen pictures, each small and asked for by
    // every row or button that shows it: each is read (and an SVG drawn)
    // once.
    static QHash<QString, QImage> read;
    const auto found = read.constFind(baseName);
    if (found != read.constEnd()) return *found;
    const QString path = pathNamed(baseName);
    const QImage image = path.isEmpty() ? QImage() : QImage(path);
    read.insert(baseName, image);
    return image;
}

} // namespace shell
