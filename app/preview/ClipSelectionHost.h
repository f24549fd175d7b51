#pragma once
// What the clip selection asks of the track compositor it belongs to: its
// current clip and time, its two output views, the frame of a clip's own
// player, and its redraw and update steps. Main thread.

#include <QtGui/QImage>

#include <functional>
#include <memory>

class OVSource;

class ClipSelectionHost {
public:
    virtual ~ClipSelectionHost() = default;

    // The track's clip under (or last under) the playhead; null for none.
    virtual std::shared_ptr<OVSource> currentClip() const = 0;
    virtual double currentTime() const = 0;
    virtual bool isPlaying() const = 0;
    // The alpha of both output views.
    virtual void setOutputAlpha(double alpha) = 0;
    // Asks for the latest video frame of the clip's own player, once the
    // player has answered what it was asked before, upright or not as
    // decoded (null when it has none); never another clip's. Returns at
    // once; `answer` gets the frame on the main thread from its event loop
    // (from a player that goes first, the frame it drew last).
    virtual void askClipFrame(const std::shared_ptr<OVSource> &clip, std::function<void(QImage)> answer) = 0;
    // The orientation code of the clip's movie (Model::image's codes).
    virtual qint32 clipOrientation(const std::shared_ptr<OVSource> &clip) = 0;
    // Re-places the output views for the clip's keyframed box.
    virtual void refreshItemImageView() = 0;
    // Both output views let go of their clips.
    virtual void clearOutputSources() = 0;
    // Shows the frame at `time`; `refresh` rebuilds the clip pipelines.
    virtual void updateVideoWithTime(double time, bool seek, bool refresh) = 0;
    virtual void pixovaViewClearColor() = 0;
    virtual void changeFrameAspect() = 0;
    virtual void reloadData() = 0;
    // The overlay asked to delete the clip.
    virtual void deleteClip(const std::shared_ptr<OVSource> &clip) = 0;
    // The overlay was shown or hidden, or isMove changed, by a step of the
    // selection's own (a deselect after "Auto Fit" included).
    virtual void overlayStateChanged() {}
};
