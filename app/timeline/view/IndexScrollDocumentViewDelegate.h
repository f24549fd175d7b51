#pragma once
// What the header document asks of the timeline while a header is
// dragged. Rows count from 0 at the bottom.

class IndexScrollDocumentView;
class TagIndexView;

class IndexScrollDocumentViewDelegate {
public:
    virtual ~IndexScrollDocumentViewDelegate() = default;
    virtual void willMoveTag(int row, TagIndexView *header) = 0;
    // The dragged header moved; the bar follows it and the bar area scrolls
    // to the header column's vertical position.
    virtual void movingToPoint(TagIndexView *header, int scrollY) = 0;
    virtual void moveOriginIndex(int from, int to) = 0;
    virtual void moveEndToIndex(int row) = 0;
    virtual void tagIndexSelected(bool selected, int row) = 0;
};
