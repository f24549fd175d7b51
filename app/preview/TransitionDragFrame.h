#pragma once
// The frame of the dragged transition picture in window coordinates, for
// the clip rows' drop marker (GeneralModel's draggingItemFrame). The
// transition cell records the picture's frame and the pointer when its drag
// starts; the drop target's dragMoveEvent reports the pointer and the frame
// follows it. One drag at a time; main thread.

#include <QtCore/QPointF>
#include <QtCore/QRectF>

class QWidget;

class TransitionDragFrame {
public:
    // Both in window coordinates; sets draggingItemFrame to `frame`.
    static void begin(const QRectF &frame, const QPointF &pointer);
    // The pointer at `position` in `target`'s coordinates: the frame moved
    // by the pointer's way since begin becomes draggingItemFrame.
    static void moved(const QWidget &target, const QPointF &position);
};
