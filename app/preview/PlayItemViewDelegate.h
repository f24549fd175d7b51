#pragma once
// What the clip overlay tells its compositor. Every callback is optional:
// the defaults do nothing. Main thread.

#include <memory>

class OVSource;
class PlayItemView;
class QGraphicsSceneMouseEvent;

class PlayItemViewDelegate {
public:
    virtual ~PlayItemViewDelegate() = default;

    // A drag moved the overlay (gesture 1 only).
    virtual void playItemViewMouseDragged(PlayItemView &, QGraphicsSceneMouseEvent *) {}
    // A gesture ended; a null event after a key nudge.
    virtual void playItemViewMouseUp(PlayItemView &, QGraphicsSceneMouseEvent *) {}
    // Delete with the overlay focused.
    virtual void annotationItemBaseViewDeleteAnnotation(PlayItemView &, const std::shared_ptr<OVSource> &) {}
    // Escape.
    virtual void annotationItemBaseViewDisSeleteAnnotation(PlayItemView &, const std::shared_ptr<OVSource> &) {}
};
