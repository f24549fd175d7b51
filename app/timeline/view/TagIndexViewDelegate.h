#pragma once
// What a row header reports to the header document. Points are in the
// header document's widget coordinates.

#include <QtCore/QPointF>

class TagIndexView;

class TagIndexViewDelegate {
public:
    virtual ~TagIndexViewDelegate() = default;
    virtual void tagIndexWillMove(TagIndexView *header, QPointF point) = 0;
    virtual void tagIndexMoving(TagIndexView *header, QPointF point) = 0;
    virtual void tagIndexMoveEnd(TagIndexView *header) = 0;
    virtual void tagIndexSelected(TagIndexView *header) = 0;
};
