#pragma once
// Told by the boxes over the preview what the user did to them: the
// annotation layer for its items, a track view for its clip overlay. Every
// call carries the box and its source; every callback is optional.

#include <memory>

class OVSource;

namespace annotations {

class AnnotationItemBaseView;

class AnnotationItemBaseViewDelegate {
public:
    virtual ~AnnotationItemBaseViewDelegate() = default;
    // The receiver may delete the box inside these calls (with deleteLater;
    // the box returns at once afterwards).
    virtual void annotationItemBaseViewDeleteAnnotation(AnnotationItemBaseView *view,
                                                        const std::shared_ptr<OVSource> &source)
    {
        (void)view, (void)source;
    }
    virtual void annotationItemBaseViewDidSeleteAnnotation(AnnotationItemBaseView *view,
                                                           const std::shared_ptr<OVSource> &source)
    {
        (void)view, (void)source;
    }
    virtual void annotationItemBaseViewDisSeleteAnnotation(AnnotationItemBaseView *view,
                                                           const std::shared_ptr<OVSource> &source)
    {
        (void)view, (void)source;
    }
    virtual void annotationItemBaseViewDidChangeAnnotation(AnnotationItemBaseView *view,
                                                           const std::shared_ptr<OVSource> &source)
    {
        (void)view, (void)source;
    }
};

} // namespace annotations
