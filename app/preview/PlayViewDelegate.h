#pragma once
// What the track view stack tells the preview pane; no-op defaults. The
// stack sends the deletion, selection and change callbacks of its track
// views' clip overlays; the other two complete the pane's side.

#include <memory>

class OVSource;
class PlayView;

class PlayViewDelegate {
public:
    using SourcePtr = std::shared_ptr<OVSource>;

    virtual ~PlayViewDelegate() = default;
    virtual void playViewAddAnnotation(PlayView *view, const SourcePtr &source)
    {
        (void)view;
        (void)source;
    }
    virtual void playViewDeleteAnnotation(PlayView *view, const SourcePtr &source)
    {
        (void)view;
        (void)source;
    }
    virtual void playViewDidSeleteAnnotation(PlayView *view, const SourcePtr &source)
    {
        (void)view;
        (void)source;
    }
    virtual void playViewDisSeleteAnnotation(PlayView *view, const SourcePtr &source)
    {
        (void)view;
        (void)source;
    }
    virtual void playViewDidChangeAnnotation(PlayView *view, const SourcePtr &source)
    {
        (void)view;
        (void)source;
    }
    virtual void playViewDidPlayFinish(PlayView *view) { (void)view; }
};
