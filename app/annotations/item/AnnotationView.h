#pragma once
// The annotation layer: the one transparent view laid over the preview's
// track views. Its scene, whose rectangle is the view's, holds one item
// view for every picture, sticker, sketch and text annotation whose time
// span [start, start + duration] holds the time shown (both ends count),
// stacked by z-value in the project's annotation order; the layer also
// keeps one audio item (no view) for every audio annotation in its span.
// The canvas frame is given in the view's own (y-down) coordinates and
// handed to every box in the layer's y-up values.
//
// Each time step reuses the items of sources still shown, makes the
// missing ones and drops those whose source left its span, then applies
// the keyframed values at that time (counted from keyFrameStartTime()):
// anchor x scale, content opacity and the box's frame; the keyframed
// volume of a sound (-1 reads 1). A text with animation style 5 or 6 gets
// nothing from the layer, one with style 1-4, 7 or 8 only its stored
// rotation. A time that is not a finite number shows nothing and never
// reaches a source; what the user adds then starts at the last finite
// time shown (0 before any).
//
// Presses: while a track clip is the project's current source the layer
// lets every mouse event through to the clip overlay below. Otherwise the
// selected item takes a press anywhere inside its (rotated) shape, even
// under another item; an item held with Ctrl under the Text or Sketch tool
// takes every press and drag; a bare press adds a text (Text tool) or a
// whole-canvas sketch (Sketch tool), and under any other tool, like wheel,
// middle and bare right presses, goes on to the preview. The view never
// scrolls. Files and stickers dropped on it become annotations.
//
// The layer follows the project's current source (its item selected, the
// others idle) and re-runs the time step on "SoureModifyParameter" and on
// the undo notice for keyframes; "AdjustOrderNotification" rebuilds the
// stack. It posts nothing. It owns its items (through the scene) and its
// audio items; the delegate is not owned. Main thread only.

#include "app/annotations/item/AnnotationItemBaseViewDelegate.h"
#include "app/annotations/item/AnnotationItemView.h"
#include "app/annotations/item/AnnotationItemViewDelegate.h"
#include "app/annotations/item/AnnotationViewDelegate.h"
#include "app/annotations/layer/LayerPaintCache.h"

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtWidgets/QGraphicsView>

#include <memory>
#include <optional>
#include <vector>

class AudioItem;
class OVSource;
class QMimeData;
class SoundEngine;
class VideoDataManager;

namespace annotations {

class AnnotationView : public QGraphicsView,
                       public AnnotationItemBaseViewDelegate,
                       public AnnotationItemViewDelegate {
    Q_OBJECT
public:
    using SourcePtr = std::shared_ptr<OVSource>;

    // A drop within this many points of the layer's right edge adds nothing.
    static constexpr double kDropStripWidth = 288;

    // The sound plays through `engine` (the application's when none); text
    // annotations show through the views `textViews` makes (text state only
    // without it). The open project's annotations are loaded at once.
    explicit AnnotationView(QWidget *parent = nullptr, SoundEngine *engine = nullptr,
                            TextChildrenFactory textViews = {});
    ~AnnotationView() override;

    void setCanvasFrame(const QRectF &canvasQt);
    QRectF canvasFrame() const { return m_canvas; }
    // Takes a box that is not an annotation item into the scene and places it.
    void addBox(AnnotationItemBaseView *box);
    // Places every box again (after a time, scale or size change).
    void refreshBoxes();

    AnnotationViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(AnnotationViewDelegate *delegate) { m_delegate = delegate; }

    // Stores the time and runs the time step with it.
    void setCurrentTime(double time);
    double currentTime() const { return m_time; }
    // The canvas moved or changed size: every box is placed again on the
    // project store's canvas frame (the rectangle given is not used) with
    // its values at the current time.
    void reloadSize(const QRectF &rect);
    // Re-reads the open project's annotations and runs the time step at the
    // current time; the items still shown keep their stacking. Views and
    // sounds of sources that are no longer among them (another project is
    // open, the project was read again, a source went) are removed, and an
    // open text entry of theirs closes without writing back.
    void reloadData();
    // Removes every item view and stops and drops every audio item.
    void removeAllSubView();
    // The project's annotations as last read, in stored order.
    const std::vector<SourcePtr> &dataArray() const { return m_dataArray; }
    // The item views, in creation order.
    const std::vector<AnnotationItemView *> &items() const { return m_items; }
    AnnotationItemView *itemOf(const SourcePtr &source) const;
    AnnotationItemView *currentItemView() const { return m_currentItem; }
    void setCurrentItemView(AnnotationItemBaseView *item);

    void audioPlay();
    void audioStop();
    bool isAudioPlaying() const { return m_audioPlaying; }
    // The audio item of the sound last made or refreshed by a time step,
    // while the layer plays; null otherwise.
    AudioItem *currentAudioItem() const;
    // Every audio item of a sound in its span.
    std::vector<AudioItem *> audioItems() const;

    // Puts the source on the layer at the last finite time: a picture or
    // sticker 100 x 100 points centred on `point` (the layer's centre when
    // there is none), a sketch over the whole canvas, a text with its
    // top-left corner at `point`; its view goes on top and becomes current.
    // A sound or a video gets no view. Without `isNotification` the
    // delegate is then asked to add it to the project.
    void addAnnotation(const SourcePtr &source, std::optional<QPointF> point, bool isNotification);
    // Takes the source's views and sound off the layer and reloads; the
    // delegate is not told.
    void deleteAnnotation(const SourcePtr &source);

    // Adds what the drag carries at `point` (layer coordinates; none: the
    // layer's centre); false, adding nothing, when the drop is refused.
    bool performDrop(const QMimeData &mimeData, std::optional<QPointF> point);
    // Whether a drop at `point` may add anything (not in the right strip).
    bool acceptsDropAt(const QPointF &point) const;

    // The layer's own cursor name ("cur_cross", "cur_move"), empty for none.
    QString cursorName() const { return m_cursorName; }

    // Item callbacks.
    void annotationItemBaseViewDeleteAnnotation(AnnotationItemBaseView *view, const SourcePtr &source) override;
    void annotationItemBaseViewDidSeleteAnnotation(AnnotationItemBaseView *view, const SourcePtr &source) override;
    void annotationItemBaseViewDisSeleteAnnotation(AnnotationItemBaseView *view, const SourcePtr &source) override;
    void annotationItemBaseViewDidChangeAnnotation(AnnotationItemBaseView *view, const SourcePtr &source) override;
    void annotationItemViewIsBeginMove(AnnotationItemView *view, bool isBeginMove) override;

protected:
    // Lays down the cached picture of the items (LayerPaintCache), drawing
    // again only what changed in the scene: a frame shown below repaints
    // the layer without drawing its items.
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    std::shared_ptr<VideoDataManager> project() const;
    double scale() const;
    void observeProject();
    void observeNotifications();
    void followCurrentSource();
    void dropWhatLeftTheProject();
    void showAt(double time);
    void showSource(const SourcePtr &source, qsizetype rank, double time);
    void hideSource(const SourcePtr &source);
    AnnotationItemView *makeItem(const SourcePtr &source, qint32 context);
    void placeItem(AnnotationItemView *item);
    void removeItem(AnnotationItemView *item);
    void removeSound(const SourcePtr &source);
    void applyValues(AnnotationItemView *item, const SourcePtr &source, double time);
    void keyValues(AnnotationItemView *item, const SourcePtr &source, double time);
    double zForNewItem(qsizetype rank) const;
    double zOnTopOfItems() const;
    bool pressBareLayer(QMouseEvent *event);
    void addText(const QPointF &point);
    void addSketch();
    void addDroppedFile(const QString &path, std::optional<QPointF> point, bool *added);
    void addCursor(const QString &name);
    void removeCursor();

    QGraphicsScene m_scene;
    LayerPaintCache m_paintCache;
    QRectF m_canvas;
    AnnotationViewDelegate *m_delegate = nullptr;
    SoundEngine *m_engine = nullptr;
    TextChildrenFactory m_textViews;
    double m_time = 0;
    double m_lastFiniteTime = 0;
    std::vector<SourcePtr> m_dataArray;
    std::vector<AnnotationItemView *> m_items;
    AnnotationItemView *m_currentItem = nullptr;
    bool m_audioPlaying = false;
    std::vector<std::unique_ptr<AudioItem>> m_sounds;
    AudioItem *m_currentAudio = nullptr;
    std::weak_ptr<VideoDataManager> m_observedProject;
    QMetaObject::Connection m_sourceConnection;
    QMetaObject::Connection m_reloadConnection;
    AnnotationItemView *m_heldItem = nullptr;
    // The last press went on to the preview: so do its moves and release.
    bool m_pressWentUp = false;
    QString m_cursorName;
};

} // namespace annotations
