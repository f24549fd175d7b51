#pragma once
// Told when a sketch canvas is switched between painting and passing the
// mouse on to its item's box; every call, also one that repeats the value.

namespace annotations {

class AnnotationItemDrawView;

class AnnotationItemDrawViewDelegate {
public:
    virtual ~AnnotationItemDrawViewDelegate() = default;
    virtual void annotationItemDrawViewDisEnabled(AnnotationItemDrawView *view) { (void)view; }
    virtual void annotationItemDrawViewDidEnabled(AnnotationItemDrawView *view) { (void)view; }
};

} // namespace annotations
