#pragma once
// What the preview pane tells the workspace; no-op defaults.

class PlayPreviewView;

class PlayPreviewViewDelegate {
public:
    virtual ~PlayPreviewViewDelegate() = default;
    // Playback reached the end of the project and stopped; the time is 0.
    virtual void playPreviewViewDidPlayFinish(PlayPreviewView *view) { (void)view; }
    // The preview now shows this project time (s).
    virtual void playPreviewView(PlayPreviewView *view, double currentTime)
    {
        (void)view;
        (void)currentTime;
    }
    // The preview scale after a zoom asked for by a wheel over the layer.
    virtual void currentScale(float scale) { (void)scale; }
};
