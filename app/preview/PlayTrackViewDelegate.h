#pragma once
// What a track view tells the track view stack about its clip overlay,
// each with the track view and its current clip; no-op defaults.

#include <memory>

class OVSource;
class PlayTrackView;

class PlayTrackViewDelegate {
public:
    using SourcePtr = std::shared_ptr<OVSource>;

    virtual ~PlayTrackViewDelegate() = default;
    virtual void playPixovaViewDeleteAnnotation(PlayTrackView *view, const SourcePtr &source)
    {
        (void)view;
        (void)source;
    }
    virtual void playPixovaViewDidSeleteAnnotation(PlayTrackView *view, const SourcePtr &source)
    {
        (void)view;
        (void)source;
    }
    virtual void playPixovaViewDisSeleteAnnotation(PlayTrackView *view, const SourcePtr &source)
    {
        (void)view;
        (void)source;
    }
    virtual void playPixovaViewDidChangeAnnotation(PlayTrackView *view, const SourcePtr &source)
    {
        (void)view;
        (void)source;
    }
};
