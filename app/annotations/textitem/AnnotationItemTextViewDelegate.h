#pragma once

#include <QtCore/QSizeF>

#include <memory>

class OVSource;

namespace annotations {

class AnnotationItemTextView;

// What the static text view reports to the item view that hosts it; each
// call is optional.
class AnnotationItemTextViewDelegate {
public:
    using SourcePtr = std::shared_ptr<OVSource>;
    virtual ~AnnotationItemTextViewDelegate() = default;
    virtual void annotationItemTextViewRefreshSize(AnnotationItemTextView *, const QSizeF &) {}
    virtual void annotationItemTextViewDidChangeAnnotation(AnnotationItemTextView *, const SourcePtr &) {}
    virtual void annotationItemTextViewBeginEdit(AnnotationItemTextView *, const SourcePtr &) {}
    virtual void annotationItemTextViewDidEdit(AnnotationItemTextView *, const SourcePtr &) {}
    virtual void annotationItemTextViewEndEdit(AnnotationItemTextView *, const SourcePtr &) {}
};

} // namespace annotations
