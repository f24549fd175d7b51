#pragma once
// Told of the progress of the strokes on a canvas view and of changes of its
// undo state. Every callback is optional: the defaults do nothing.
//
// Points of the "will" callbacks are in view coordinates as they were
// passed in; those of the "did" callbacks in canvas coordinates, except for
// the end of a stroke that drew nothing, which carries the rounded view
// point. Every begun stroke is closed by willDrawEnd/didDrawEnd.

#include "strokara/StrokaraExport.h"

#include <QtCore/QPointF>

namespace strokara {

class OVDrawView;

class STROKARA_EXPORT OVDrawViewDelegate {
public:
    virtual ~OVDrawViewDelegate() = default;

    virtual void drawViewWillDrawBegin(OVDrawView *view, QPointF point) { (void)view, (void)point; }
    virtual void drawViewDidDrawBegin(OVDrawView *view, QPointF point) { (void)view, (void)point; }
    virtual void drawViewWillDrawMove(OVDrawView *view, QPointF point) { (void)view, (void)point; }
    virtual void drawViewDidDrawMove(OVDrawView *view, QPointF point) { (void)view, (void)point; }
    virtual void drawViewWillDrawEnd(OVDrawView *view, QPointF point) { (void)view, (void)point; }
    virtual void drawViewDidDrawEnd(OVDrawView *view, QPointF point) { (void)view, (void)point; }
    virtual void drawViewDidUpdateUndoStatus(OVDrawView *view, bool canUndo) { (void)view, (void)canUndo; }
    virtual void drawViewDidUpdateRedoStatus(OVDrawView *view, bool canRedo) { (void)view, (void)canRedo; }
};

} // namespace strokara
