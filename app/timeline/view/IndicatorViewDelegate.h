#pragma once

#include <QtCore/QPointF>

class QWidget;

// What the playhead handle asks of the timeline while it is dragged.
class IndicatorViewDelegate {
public:
    virtual ~IndicatorViewDelegate() = default;
    // Place the playhead under a window point.
    virtual void moveToPoint(QPointF windowPoint) = 0;
    // Settle the playhead after a drag (0.2 s after the release).
    virtual void moveEnd() = 0;
    // One auto-scroll step towards the left or right edge; false when it
    // could not scroll further.
    virtual bool autoScrollAndIsLeft(bool left) = 0;
    // The area the edge zones are measured in (x from its left edge).
    virtual QWidget *indicatorArea() const = 0;
};
