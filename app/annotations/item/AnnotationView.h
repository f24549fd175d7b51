#pragma once
// The annotation layer: the transparent view laid over the preview's track
// views. One scene whose rectangle is the view's holds a box for every
// annotation of the open project that is not a sound (shown while the
// playhead lies in its time span) and the clip overlay. The canvas frame is
// given in the view's own (y-down) coordinates and handed to every box in
// the layer's y-up values.
//
// The layer also plays the sound of the project's audio annotations while
// the preview plays: one audio item per audio source whose span holds the
// playhead, started at the sound's place for the playhead (time counted
// from keyFrameStartTime()), its volume set from the keyframed volume at
// every time step (-1 reads 1), dropped when the playhead leaves the span.
//
// The layer owns its boxes (through the scene) and its audio items; the
// delegate is not owned. Main thread only.

#include "app/annotations/item/AnnotationViewDelegate.h"

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtWidgets/QGraphicsView>

#include <memory>
#include <vector>

class AudioItem;
class OVSource;
class SoundEngine;
class VideoDataManager;

namespace annotations {

class AnnotationItemBaseView;

class AnnotationView : public QGraphicsView {
    Q_OBJECT
public:
    using SourcePtr = std::shared_ptr<OVSource>;

    // The sound plays through `engine` (the application's when none).
    explicit AnnotationView(QWidget *parent = nullptr, SoundEngine *engine = nullptr);
    ~AnnotationView() override;

    void setCanvasFrame(const QRectF &canvasQt);
    QRectF canvasFrame() const { return m_canvas; }
    // Takes the box into the scene and places it.
    void addBox(AnnotationItemBaseView *box);
    // Places every box again (after a time, scale or size change).
    void refreshBoxes();

    AnnotationViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(AnnotationViewDelegate *delegate) { m_delegate = delegate; }

    // Shows the annotations whose span holds `time` at their keyframed
    // values; while playing, starts and drops their sound to match.
    void setCurrentTime(double time);
    double currentTime() const { return m_time; }
    // The canvas moved or changed size: every box is placed again on the
    // project store's canvas frame (the rectangle given is not used).
    void reloadSize(const QRectF &rect);
    // Re-reads the open project's annotations and shows them at its time.
    void reloadData();
    // Removes every annotation box (the clip overlay's boxes stay).
    void removeAllSubView();
    // The annotation boxes, in the project's layer order.
    const std::vector<AnnotationItemBaseView *> &items() const { return m_items; }
    AnnotationItemBaseView *currentItemView() const { return m_currentItem; }
    void setCurrentItemView(AnnotationItemBaseView *item) { m_currentItem = item; }

    void audioPlay();
    void audioStop();
    bool isAudioPlaying() const { return m_audioPlaying; }
    // The audio item of the layer sound now sounding, or null.
    AudioItem *currentAudioItem() const;

    // Puts the source on the layer at the playhead: its start becomes the
    // playhead and a picture is placed 100 x 100 points centred on `point`
    // (layer coordinates). Without `isNotification` the delegate is then
    // asked to add it to the project.
    void addAnnotation(const SourcePtr &source, const QPointF &point, bool isNotification);
    // Takes the source's box and sound off the layer and reloads; the
    // delegate is not told.
    void deleteAnnotation(const SourcePtr &source);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct LayerSound {
        SourcePtr source;
        std::unique_ptr<AudioItem> item;
    };

    std::shared_ptr<VideoDataManager> project() const;
    void addItemFor(const SourcePtr &source);
    void removeItem(AnnotationItemBaseView *item);
    void showItemsAt(double time);
    void followSound(double time);

    QGraphicsScene m_scene;
    QRectF m_canvas;
    AnnotationViewDelegate *m_delegate = nullptr;
    SoundEngine *m_engine = nullptr;
    double m_time = 0;
    std::vector<AnnotationItemBaseView *> m_items;
    AnnotationItemBaseView *m_currentItem = nullptr;
    bool m_audioPlaying = false;
    std::vector<LayerSound> m_sounds;
};

} // namespace annotations
