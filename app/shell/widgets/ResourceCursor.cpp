/*
 * Loads picture cursors and keeps them in a static cache that is looked up before any file is
 * read.
 */
#include "app/shell/widgets/ResourceCursor.h"

#include "platform/foundation/StandardFolders.h"

#include <QtCore/QHash>
#include <QtGui/QPixmap>

namespace shell {

QCursor resourceCursor(const QString &name, QPoint hotSpot)
{
    static QHash<QString, QCursor> cache;
    // The hot spot belongs to the key, as one picture may serve with several: "name@8,4".
    const QString key = QStringLiteral("%1@%2,%3").arg(name).arg(hotSpot.x()).arg(hotSpot.y());
    const auto found = cache.constFind(key);
    if (found != cache.constEnd()) return *found;
    const QPixmap picture(platform::StandardFolders::resourcePath(QStringLiteral("cursors/%1.png").arg(name)));
    const QCursor cursor = picture.isNull() ? QCursor(Qt::ArrowCursor) : QCursor(picture, hotSpot.x(), hotSpot.y());
    // The arrow fallback is cached too, so a missing picture is not looked for again.
    cache.insert(key, cursor);
    return cursor;
}

} // namespace shell
