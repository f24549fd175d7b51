#pragma once
// What a track row asks of the track stack: add a track after it, delete
// its track, move the rows after it when its height changed, keep the
// other rows and the timeline at its sideways offset, and where the
// playhead line stands. Defaults do nothing (0 for the position).

#include <QtCore/QPointF>

class OrbitView;

class OrbitViewDelegate {
public:
    virtual ~OrbitViewDelegate() = default;
    virtual void addOrbit(OrbitView *row) { (void)row; }
    virtual void deleteOrbit(OrbitView *row) { (void)row; }
    virtual void orbitViewAdjustHeightWithOffset(double offset, OrbitView *row)
    {
        (void)offset;
        (void)row;
    }
    virtual void scrollToPoint(QPointF point, OrbitView *row)
    {
        (void)point;
        (void)row;
    }
    virtual float currentIndicatorPosition() const { return 0; }
};
