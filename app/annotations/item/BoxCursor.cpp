#include "app/annotations/item/BoxCursor.h"

#include "platform/foundation/StandardFolders.h"

#include <QtCore/QHash>
#include <QtGui/QPixmap>

namespace annotations {

QCursor boxCursor(const QString &name)
{
    static QHash<QString, QCursor> cache;
    const auto found = cache.constFind(name);
    if (found != cache.constEnd())
        return *found;
    const QPixmap picture(platform::StandardFolders::resourcePath(QStringLiteral("cursors/%1.png").arg(name)));
    const QCursor cursor = picture.isNull() ? QCursor(Qt::ArrowCursor)
                                            : QCursor(picture, kCursorHotSpot, kCursorHotSpot);
    cache.insert(name, cursor);
    return cursor;
}

} // namespace annotations
