#pragma once
// What a transition marker asks of the clip row that holds it: a blade
// press handed to the clip under it, the edge gesture (press, each drag
// step with the pointer in window coordinates, release) and removal.
// Defaults do nothing.

#include <QtCore/QPointF>

#include <memory>

class OrbitTransition;
class OrbitTransitionView;
class QMouseEvent;

class OrbitTransitionViewDelegate {
public:
    virtual ~OrbitTransitionViewDelegate() = default;
    virtual void bladeSourceWithEvent(QMouseEvent *event, OrbitTransitionView *view)
    {
        (void)event;
        (void)view;
    }
    // True when the row took the press (an edge, or a press handed to the
    // clip under the marker).
    virtual bool willDraggedTranstion(const std::shared_ptr<OrbitTransition> &transition, QMouseEvent *event,
                                      OrbitTransitionView *view)
    {
        (void)transition;
        (void)event;
        (void)view;
        return false;
    }
    virtual void draggingWithPoint(QPointF windowPoint, QMouseEvent *event, OrbitTransitionView *view)
    {
        (void)windowPoint;
        (void)event;
        (void)view;
    }
    virtual void draggingEndEvent(QMouseEvent *event, OrbitTransitionView *view)
    {
        (void)event;
        (void)view;
    }
    virtual void removeTransition(OrbitTransitionView *view) { (void)view; }
};
