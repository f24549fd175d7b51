#pragma once
// How the picker cells start a drag: a copy drag of the record's MIME data
// with the cell's picture, from the cell. The pickers keep the starter as a
// replaceable function, so a caller without a pointer device (a test) can
// take the drag instead of entering the system's drag loop. Main thread.

#include <QtCore/QMimeData>
#include <QtCore/QPoint>
#include <QtGui/QPixmap>

#include <functional>
#include <memory>

class QWidget;

class CellDrag {
public:
    using Starter = std::function<void(QWidget *cell, std::unique_ptr<QMimeData> mimeData, const QPixmap &picture,
                                       const QPoint &hotSpot)>;

    // Runs the system's drag loop until the drag ends.
    static void exec(QWidget *cell, std::unique_ptr<QMimeData> mimeData, const QPixmap &picture,
                     const QPoint &hotSpot);
};
