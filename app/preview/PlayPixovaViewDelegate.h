#pragma once
// Told by a track view (PlayPixovaView) about its current clip; every
// method has a no-op default. The track view stack implements it.

#include <memory>

class OVSource;
class PlayPixovaView;

class PlayPixovaViewDelegate {
public:
    virtual ~PlayPixovaViewDelegate() = default;
    virtual void playPixovaViewDeleteAnnotation(PlayPixovaView *view, const std::shared_ptr<OVSource> &source)
    {
        (void)view;
        (void)source;
    }
    virtual void playPixovaViewDidSeleteAnnotation(PlayPixovaView *view, const std::shared_ptr<OVSource> &source)
    {
        (void)view;
        (void)source;
    }
};
