#pragma once
// The view of one video track in the preview: for a playhead time it picks
// the clip under the playhead (TrackWalk), its head or tail transition and
// the incoming clip of a blend, and shows up to two clips at once through
// two view sets (PixovaViewSet). It also starts the clips' sound
// (TrackAudio).
//
// View sets. A clip keeps the set it was loaded into while it stays current
// or next, so its chain and frame player are built only when it enters a
// set; the current clip's view always lies on top. Every update asks each
// shown video clip's player for the frame at the clip's media time (the
// largest presentation time <= m) without waiting. While playing, the video
// clip that comes next is loaded into the free set up to a second before it
// shows, hidden and without sound, and draws the first frame it will be
// asked for: its file, decoder and chain are ready when it enters, instead
// of costing the first frames of its transition.
//
// Drawing. Each view shows its clip at the keyframed opacity of the clip's
// box (0 while the clip is selected, isMove), applied once over what lies
// below; the two clips of a transition mix through the views' transition
// types and progress (TransitionRules), so a cross-fade is the dissolve
// (1 - x) A + x B. The picture's place comes from the clip's box (ItemBox).
//
// framesDrawn(t) is sent once every frame asked for by the update at t has
// been drawn (or found missing); a later update replaces the wait. Neither
// the frames nor a picture's redraw (PixovaViewSet::processImage) hold up
// the update: both draw on the processing queue, and framesDrawn waits for
// them. A picture whose keys only move it inside the view is not drawn
// again at all (its widget paints the drawing moved): nothing to wait for.
//
// Sound sounds only while playing and while the view's own hidden flag is
// clear (the preview pane starts hidden, so visibility through a parent
// does not count). `enabled` is a flag kept for the track view stack; it
// changes nothing here and leaves input on.
//
// Selection. The compositor hosts its ClipSelection: the selected clip's
// overlay lies in a transparent layer over the whole compositor (shown only
// while the overlay is, whoever hid or showed it), its still frame comes
// from the player of the set that shows the clip (as the player's answer,
// never waited for), and every time change
// goes on to the selection after the update. A left press on the
// compositor inside the current clip's box selects the clip and goes on as
// the overlay's drag (the moves and the release follow it into the
// overlay's scene); a press that misses re-renders the clip and goes on to
// the parent widget.
//
// Main thread only.

#include "app/preview/ClipSelectionHost.h"
#include "app/preview/PixovaViewSet.h"
#include "app/sound/TrackAudio.h"

#include <QtCore/QEvent>
#include <QtCore/QPointF>
#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>
#include <memory>
#include <vector>

class AudioItem;
class ClipFramePlayer;
class ClipSelection;
class OVSource;
class PlayPixovaViewDelegate;
class QGraphicsView;
class SoundEngine;
class VideoDataManager;

class PlayPixovaView : public QWidget, public ClipSelectionHost {
    Q_OBJECT
public:
    using SourcePtr = std::shared_ptr<OVSource>;

    // Sound goes through `engine` (the shared engine when null).
    explicit PlayPixovaView(QWidget *parent = nullptr, SoundEngine *engine = nullptr);
    ~PlayPixovaView() override;

    // The project whose track the view shows (not owned, it outlives the
    // view; reloadData and the selection read it).
    void setProject(VideoDataManager *project);
    VideoDataManager *project() const { return m_project; }
    void setOrbitIndex(qint64 index);
    qint64 orbitIndex() const { return m_orbitIndex; }
    void setDelegate(PlayPixovaViewDelegate *delegate) { m_delegate = delegate; }
    PlayPixovaViewDelegate *delegate() const { return m_delegate; }
    // The stack's flag; hides QWidget::setEnabled on purpose, input stays on.
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool enabled() const { return m_enabled; }

    // The track's clips in timeline order.
    const std::vector<SourcePtr> &videoDataArray() const { return m_videoDataArray; }
    // Refills the clips from the project's track and shows `currentTime`.
    void reloadData() override;
    // The same with clips given directly (a track without a project).
    void setVideoDataArray(std::vector<SourcePtr> clips);

    // Lays the two views over `canvasFrame` (in this widget's coordinates)
    // and shows the current time again; a still frame shown for a pan goes.
    void resetFrame(const QRectF &canvasFrame);
    // A pan of the canvas: the laid-out pictures follow the canvas to
    // `canvasOrigin` and the overlay shows the still frame in their place.
    void movePixovaView(const QPointF &canvasOrigin);
    // "Auto Fit": the current clip fills the canvas frame of that size
    // (points) by its aspect ratio, then is deselected and shown again.
    void autoFitFrame(const QSizeF &canvasFrameSize);
    QRectF canvasFrame() const;

    // Stores the time and shows it.
    void setCurrentTime(double time);
    double currentTime() const override { return m_currentTime; }
    void updateCurrnetTime(double time, bool isSeekToTime);
    // The update at time `time`; with `isRefresh` the current clip's chain
    // is built again even when a set shows it.
    void updateVideoWithTime(double time, bool isSeekToTime, bool isRefresh) override;

    // Starts the sound (nothing while hidden) and stops it; stop also lets
    // go of the shown clips.
    void play();
    void stop();
    bool isPlay() const { return m_audio.isPlay(); }

    // Clears both views and lets go of their clips.
    void clean();
    // clean, then forgets the clips.
    void removeAllSubject();

    // The clip chosen by the last update; it stays after the playhead
    // leaves it, until another is chosen or clean runs.
    const SourcePtr &source() const { return m_source; }
    AudioItem *currentAudioItem() const { return m_audio.currentAudioItem(); }
    const TrackAudio &audio() const { return m_audio; }

    // Selects or deselects the current clip (ClipSelection).
    void setIsSeleted(bool selected);
    ClipSelection &selection() const { return *m_selection; }
    // Whether the transparent layer of the overlay lies over the views.
    bool isOverlayLayerShown() const;
    // The current clip is shown by its overlay (selected, or set here):
    // every view's alpha is 0 meanwhile.
    void setIsMove(bool isMove);
    bool isMove() const;

    // The current clip's box (y up, relative to the canvas origin, points)
    // and its keyframed anchor, from the last update.
    QRectF keyValueSourceFrame() const { return m_keyValueSourceFrame; }
    QPointF anchorPoint() const { return m_anchorPoint; }

    const PixovaViewSet &firstSet() const { return *m_first; }
    const PixovaViewSet &secondSet() const { return *m_second; }
    QWidget *playContentView() const { return m_playContentView; }

    // Tracks the hidden flag of the sound.
    void setVisible(bool visible) override;

    std::shared_ptr<OVSource> currentClip() const override { return m_source; }
    bool isPlaying() const override { return isPlay(); }
    void setOutputAlpha(double alpha) override { setBothAlpha(alpha); }
    // The frame of the player of the set that shows the clip, once it has
    // answered its requests (null without one); returns at once.
    void askClipFrame(const std::shared_ptr<OVSource> &clip, std::function<void(QImage)> answer) override;
    // The same, waiting for the set's pending frame (tests and checks).
    QImage clipFrame(const std::shared_ptr<OVSource> &clip);
    qint32 clipOrientation(const std::shared_ptr<OVSource> &clip) override;
    void refreshItemImageView() override;
    void clearOutputSources() override;
    void pixovaViewClearColor() override;
    void changeFrameAspect() override;
    void deleteClip(const std::shared_ptr<OVSource> &clip) override;
    // Shows the overlay's layer while the overlay is shown, and gives the
    // views their alpha again when isMove changed.
    void overlayStateChanged() override;

signals:
    // Every frame the update at `time` asked for has been drawn.
    void framesDrawn(double time);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    PixovaViewSet &setAt(int index) const { return index == 0 ? *m_first : *m_second; }
    PixovaViewSet *setShowing(const SourcePtr &clip) const;
    void makeSelection();
    void layoutItemLayer();
    // Hands a mouse move or release of the drag that a press on the views
    // started to the overlay's scene.
    void forwardToOverlay(QEvent::Type type, QMouseEvent *event);
    // A frame asked for by an update: true once it is drawn.
    using FrameRequest = std::function<bool()>;

    void addVideoPalySource(const SourcePtr &current, double currentAlpha, const SourcePtr &next, double nextAlpha,
                            double progress, int transitionType, bool isRefresh);
    void loadClip(const SourcePtr &clip, bool shown, bool isRefresh);
    // While playing with a free set: the video clip (not `current`) that
    // shows within the load-ahead time; null when there is none.
    SourcePtr upcomingClip(const SourcePtr &current, const SourcePtr &next) const;
    // Gets the upcoming clip ready: loaded into the free set with the first
    // frame it will show asked for (nothing waits for it), and half a
    // second before it shows, once, the transition programs the views will
    // switch to readied.
    void readyUpcoming(const SourcePtr &clip);
    // The first time within the load-ahead time at which the walk shows the
    // clip (to a 2^-24 of it); none for a clip not on the track.
    std::optional<double> firstShownTime(const SourcePtr &clip) const;
    void loadAhead(const SourcePtr &clip, double shownAt);
    void prepareTransitionAt(double shownAt);
    // Sets the views' transition and redraws shown pictures; adds the
    // redraws to `requests`.
    void preTransitionType(const SourcePtr &current, const SourcePtr &next, int transitionType, double progress,
                           std::vector<FrameRequest> &requests);
    // The set's picture drawn again, as a request (nothing when not drawn).
    void redrawPicture(PixovaViewSet &set, std::vector<FrameRequest> &requests);
    void keyValueWithPixovaView(PixovaViewSet &set);
    // The set's clip placed as it is at `time`.
    void keyValueWithPixovaView(PixovaViewSet &set, double time);
    void seekShownClips(const SourcePtr &current, const SourcePtr &next, std::vector<FrameRequest> &requests);
    void addVideoAudioSource();
    void setBothAlpha(double alpha);
    // The frames of the update: waits for these requests, then reports.
    void awaitFrames(std::vector<FrameRequest> requests);
    void onSeekFinished();
    void layoutViews();
    // The size of the views in pixels (they fill the content view).
    QSizeF viewPixels() const;

    VideoDataManager *m_project = nullptr;
    qint64 m_orbitIndex = 0;
    PlayPixovaViewDelegate *m_delegate = nullptr;
    bool m_enabled = true;
    bool m_isMove = false;
    // The isMove the views' alpha was last given for.
    bool m_appliedMove = false;
    // A press on the views goes on as the overlay's drag.
    bool m_isDraggingOverlay = false;
    std::vector<SourcePtr> m_videoDataArray;
    double m_currentTime = 0;
    SourcePtr m_source;
    QRectF m_keyValueSourceFrame;
    // The upcoming clip, the time it first shows and whether the views
    // have readied its transition.
    struct Upcoming {
        std::weak_ptr<OVSource> clip;
        double shownAt = 0;
        bool readied = false;
    };
    Upcoming m_upcoming;
    QPointF m_anchorPoint;

    QWidget *m_playContentView;
    std::unique_ptr<PixovaViewSet> m_second;
    std::unique_ptr<PixovaViewSet> m_first;
    TrackAudio m_audio;

    QGraphicsScene m_itemScene;
    QGraphicsView *m_itemLayer;
    std::unique_ptr<ClipSelection> m_selection;

    bool m_hasCanvasFrame = false;
    double m_drawnTime = 0;
    bool m_awaiting = false;
    std::vector<FrameRequest> m_awaited;
};
