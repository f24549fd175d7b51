/*
 * Builds a QDrag that takes over the MIME data, then blocks in its loop; Qt deletes the drag
 * object itself.
 */
#include "app/preview/CellDrag.h"

#include <QtCore/QMimeData>
#include <QtGui/QDrag>
#include <QtWidgets/QWidget>

void CellDrag::exec(QWidget *cell, std::unique_ptr<QMimeData> mimeData, const QPixmap &picture, const QPoint &hotSpot)
{
    auto *drag = new QDrag(cell);
    drag->setMimeData(mimeData.release());
    if (!picture.isNull()) {
        drag->setPixmap(picture);
        drag->setHotSpot(hotSpot);
    }
    drag->exec(Qt::CopyAction);
}
