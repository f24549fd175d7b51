#pragma once
// What a clip row tells the track stack while one of its clips is carried
// between the tracks (start, move, release; rectangles in window
// coordinates) and when it scrolls itself sideways. Defaults do nothing.

#include <QtCore/QPointF>
#include <QtCore/QRectF>

#include <memory>

class MaterialListView;
class MaterialView;
class OVSource;

class MaterialListDraggedDelegate {
public:
    virtual ~MaterialListDraggedDelegate() = default;
    virtual void willDraggedMaterialView(MaterialView *view, MaterialListView *list)
    {
        (void)view;
        (void)list;
    }
    virtual void draggingWithSource(const std::shared_ptr<OVSource> &source, QRectF rect, MaterialListView *list)
    {
        (void)source;
        (void)rect;
        (void)list;
    }
    virtual void draggedEndWithSource(const std::shared_ptr<OVSource> &source, QRectF rect, MaterialListView *list)
    {
        (void)source;
        (void)rect;
        (void)list;
    }
    virtual void scrollToPoint(QPointF point, MaterialListView *list)
    {
        (void)point;
        (void)list;
    }
};
