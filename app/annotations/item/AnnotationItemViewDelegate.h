#pragma once
// Told by an annotation item when a Ctrl hold under the Text or Sketch tool
// begins (the layer then shows its move cursor and hands the item its
// presses) and when it ends.

namespace annotations {

class AnnotationItemView;

class AnnotationItemViewDelegate {
public:
    virtual ~AnnotationItemViewDelegate() = default;
    virtual void annotationItemViewIsBeginMove(AnnotationItemView *view, bool isBeginMove)
    {
        (void)view, (void)isBeginMove;
    }
};

} // namespace annotations
