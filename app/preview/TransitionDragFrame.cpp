/*
 * Turns a drag's start frame and start pointer, kept in one static record, into the frame
 * published through GeneralModel; begin has to run before moved.
 */
#include "app/preview/TransitionDragFrame.h"

#include "app/model/editor/GeneralModel.h"

#include <QtWidgets/QWidget>

namespace {

struct DragStart {
    QRectF frame;
    QPointF pointer;
};

DragStart &dragStart()
{
    static DragStart start;
    return start;
}

} // namespace

void TransitionDragFrame::begin(const QRectF &frame, const QPointF &pointer)
{
    dragStart() = DragStart{frame, pointer};
    GeneralModel::shared().setDraggingItemFrame(frame);
}

void TransitionDragFrame::moved(const QWidget &target, const QPointF &position)
{
    const QPointF pointer = target.mapTo(target.window(), position);
    const DragStart &start = dragStart();
    // Offset from the start, so steps don't accumulate: a pointer going from (10, 10) to (25, 12)
    // shifts the frame by (15, 2).
    GeneralModel::shared().setDraggingItemFrame(start.frame.translated(pointer - start.pointer));
}
