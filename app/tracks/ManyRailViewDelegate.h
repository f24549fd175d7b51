#pragma once
// What the video-track area tells the timeline that holds it: one of its
// rows scrolled (the others followed), a track was added; and where the
// timeline's playhead stands. Defaults do nothing (0 for the position).

#include <QtCore/QPointF>

class ManyRailView;

class ManyRailViewDelegate {
public:
    virtual ~ManyRailViewDelegate() = default;
    virtual void orbitScrollToPoint(QPointF point, ManyRailView *view)
    {
        (void)point;
        (void)view;
    }
    virtual void endAddOrbitContentHeight(double height, ManyRailView *view)
    {
        (void)height;
        (void)view;
    }
    virtual float currentIndicatorPosition() const { return 0; }
};
