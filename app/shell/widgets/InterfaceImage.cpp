#include "app/shell/widgets/InterfaceImage.h"

#include "platform/foundation/StandardFolders.h"

#include <QtCore/QFileInfo>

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
    const QString path = pathNamed(baseName);
    return path.isEmpty() ? QImage() : QImage(path);
}

} // namespace shell
