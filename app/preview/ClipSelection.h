#pragma once
// The selected clip of one track compositor. While its current clip is
// selected (isMove) the output views are at alpha 0 and the clip overlay
// (PlayItemView) shows the still frame of the clip at the playhead with its
// look, upright (ClipStillFrame, from the clip's own player). The still
// frame arrives later through the player's answer and one pass on the
// processing queue (nothing here waits for either); until then the overlay
// keeps what it showed, and only the newest ask for the overlay's clip is
// shown. The still frame follows edits made elsewhere ("SoureModifyParameter": a held slider
// rebuilds only the still frame, its release (state 0) the pipeline;
// "selectedItem" after a look; a keyframe undo) and is not rebuilt while
// playing. A playhead that leaves the selected clip hides the overlay and
// clears isMove, so the track shows the clip under the playhead; the clip
// stays selected and its still frame returns when the playhead does.
// Deselecting gives both views the clip's static opacity inside its time
// window, else 0. "Auto Fit" fits the clip to the canvas (ClipAutoFit),
// then deselects. While the canvas is panned the overlay shows the still
// frame in place of the views (movePixovaView); the next full layout ends
// that unless the clip is selected. Every change of the overlay's state or
// of isMove is reported to the host (overlayStateChanged). Owned by its
// compositor; main thread.

#include "app/preview/PlayItemView.h"
#include "app/preview/PlayItemViewDelegate.h"

#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>

#include <memory>

class ClipSelectionHost;
class QGraphicsScene;
class VideoDataManager;

class ClipSelection : public PlayItemViewDelegate {
public:
    // The overlay goes into `scene` (the transparent view over the track
    // views); setLayer gives it the canvas frame.
    ClipSelection(ClipSelectionHost &host, std::shared_ptr<VideoDataManager> project, QGraphicsScene &scene,
                  qint64 orbitIndex);
    ~ClipSelection() override;
    ClipSelection(const ClipSelection &) = delete;
    ClipSelection &operator=(const ClipSelection &) = delete;

    // The canvas frame (y up) in a layer of height `layerHeight`.
    void setLayer(const QRectF &canvasUp, double layerHeight);

    bool isSeleted() const { return m_isSeleted; }
    bool isMove() const { return m_isMove; }
    // The alpha the output views get now: 0 while isMove.
    double outputAlpha(double keyframedOpacity) const { return m_isMove ? 0.0 : keyframedOpacity; }

    void setIsSeleted(bool selected);
    // Rebuilds the still frame when the playhead lies in the clip's window.
    void didSeletedView();
    // After a time change: hides the overlay outside the clip's window and
    // shows it again inside; rebuilds the still frame unless playing.
    void currentTimeChanged();
    // A press on the track's picture at `scenePos` (in the scene of the
    // view over the tracks): inside the current clip's box while the
    // playhead is in its window, it makes the clip the project's current
    // source (which selects it) and hands the same press to the overlay, so
    // the press goes on as the drag. False when the press missed the clip.
    bool pressAt(const QPointF &scenePos, Qt::KeyboardModifiers modifiers = {});
    // Whether a press at `scenePos` would meet the current clip's box while
    // the playhead is in its window.
    bool hits(const QPointF &scenePos) const;
    // "Auto Fit" of the preview menu.
    void autoFitFrame(const QSizeF &canvasFrameSize);
    // A pan of the canvas is in progress: the overlay shows the still frame
    // of the clip under the playhead with its gesture type kept, the views
    // go to alpha 0 (isMove).
    void movePixovaView();
    // The canvas was laid out again: a still frame shown only for the pan
    // goes, the views come back.
    void endMove();

    PlayItemView *overlay() const { return m_overlay; }
    bool isOverlayShown() const;
    // A still frame was asked for and has not been shown yet.
    bool isStillFramePending() const { return m_stillPending; }

    void playItemViewMouseDragged(PlayItemView &view, QGraphicsSceneMouseEvent *event) override;
    void playItemViewMouseUp(PlayItemView &view, QGraphicsSceneMouseEvent *event) override;
    void annotationItemBaseViewDeleteAnnotation(PlayItemView &view, const std::shared_ptr<OVSource> &clip) override;

private:
    bool isInsideWindow(const OVSource &clip) const;
    // The overlay for the current clip, made when it has none or another's.
    void placeOverlay(const std::shared_ptr<OVSource> &clip);
    void showOverlay();
    void hideOverlay();
    // Asks for the clip's still frame; it shows when it comes.
    void askStillFrame(const std::shared_ptr<OVSource> &clip);
    // The answer to ask `asked` for the clip: shown when it is the newest
    // ask and the overlay still shows that clip.
    void showStillFrame(quint64 asked, const std::shared_ptr<OVSource> &clip, const QImage &still);
    void parameterChanged(const QVariantMap &change);
    void lookChanged();

    ClipSelectionHost &m_host;
    std::shared_ptr<VideoDataManager> m_project;
    QGraphicsScene &m_scene;
    qint64 m_orbitIndex;
    QRectF m_canvas;
    double m_layerHeight = 0;
    QPointer<PlayItemView> m_overlay;
    std::weak_ptr<OVSource> m_selectedClip;
    bool m_isSeleted = false;
    bool m_isMove = false;
    // The overlay is shown only while the canvas is panned.
    bool m_isPanStill = false;
    // Still frames: the number of the newest ask and whether it is still
    // to come.
    quint64 m_stillAsked = 0;
    bool m_stillPending = false;
    // Answers test it, so none reaches a selection that has gone.
    std::shared_ptr<bool> m_lifetime = std::make_shared<bool>(true);
};
