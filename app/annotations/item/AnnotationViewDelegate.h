#pragma once
// What the annotation layer tells its owner (the preview pane), each with
// the layer and the source concerned; every method has a no-op default.
// The layer never reports a deletion back: whoever asks it to delete has
// removed the source already.

#include <memory>

class OVSource;

namespace annotations {

class AnnotationView;

class AnnotationViewDelegate {
public:
    using SourcePtr = std::shared_ptr<OVSource>;

    virtual ~AnnotationViewDelegate() = default;
    virtual void annotationViewAddAnnotation(AnnotationView *view, const SourcePtr &source)
    {
        (void)view;
        (void)source;
    }
    virtual void annotationViewDeleteAnnotation(AnnotationView *view, const SourcePtr &source)
    {
        (void)view;
        (void)source;
    }
    virtual void annotationViewDidSeleteAnnotation(AnnotationView *view, const SourcePtr &source)
    {
        (void)view;
        (void)source;
    }
    virtual void annotationViewDisSeleteAnnotation(AnnotationView *view, const SourcePtr &source)
    {
        (void)view;
        (void)source;
    }
    virtual void annotationViewDidChangeAnnotation(AnnotationView *view, const SourcePtr &source)
    {
        (void)view;
        (void)source;
    }
    // A wheel over the layer asks for a zoom step (offset > 0 zooms in).
    virtual void scalePreviewWhenMouseScrollWithOffset(double offset) { (void)offset; }
};

} // namespace annotations
