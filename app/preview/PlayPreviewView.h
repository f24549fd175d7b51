#pragma once
// The preview pane of the workspace: the open project at the playhead on a
// canvas (the project's video size times the preview scale), with the
// track view stack and the annotation layer laid over the whole pane. It
// owns the play clock, zooms, fits and pans the canvas, answers its context
// menu, and turns the callbacks of the layer and the stack into edits of
// the project.
//
// Geometry is in Qt's pane coordinates (y down); the canvas frame is stored
// in the project store (`contentViewFrame`) every time it is set, and the
// track views and the layer place their content on it. The canvas is
// never smaller than 1 x 1 and the scale it is given is always positive.
//
// Children are owned through Qt; the project is shared; the delegate and
// the colour panel given are not owned. Main thread only.

#include "app/annotations/item/AnnotationViewDelegate.h"
#include "app/preview/PlayClock.h"
#include "app/preview/PlayView.h"
#include "app/preview/PlayViewDelegate.h"

#include <QtCore/QPoint>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtCore/QMetaObject>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <vector>

class OVSource;
class PlayPreviewViewDelegate;
class QColorDialog;
class QMenu;
class SoundEngine;
class VideoDataManager;

namespace annotations {
class AnnotationView;
}

class PlayPreviewView : public QWidget, public PlayViewDelegate, public annotations::AnnotationViewDelegate {
    Q_OBJECT
public:
    using SourcePtr = std::shared_ptr<OVSource>;

    // Menu entries, by id (their titles are translated).
    static const QString kMenuNew;
    static const QString kMenuText;
    static const QString kMenuBrush;
    static const QString kMenuAutoFit;
    static const QString kMenuBackground;

    // The stack's track views come from `factory`; the layer's sound plays
    // through `engine` (the application's when none).
    explicit PlayPreviewView(PlayView::TrackViewFactory factory, QWidget *parent = nullptr,
                             SoundEngine *engine = nullptr);
    ~PlayPreviewView() override;

    // Observes the pane's notifications, builds the canvas, the stack and
    // the layer (a 400 x 400 canvas in the middle) and shows time 0 on
    // every track. Called once, after the pane has its size.
    void showPreview();
    // Attaches a project (again on every project switch).
    void setVideoDataManger(const std::shared_ptr<VideoDataManager> &project);
    const std::shared_ptr<VideoDataManager> &videoDataManger() const { return m_videoDataManger; }

    PlayPreviewViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(PlayPreviewViewDelegate *delegate) { m_delegate = delegate; }
    PlayView *playView() const { return m_playView; }
    annotations::AnnotationView *annotationView() const { return m_annotationView; }
    QWidget *contentView() const { return m_contentView; }
    SourcePtr currentSource() const { return m_currentSource; }
    const PlayClock &clock() const { return m_clock; }
    // The colour panel the Background entry brings up (the pane makes its
    // own when none is given).
    void setColorPanel(QColorDialog *panel);
    QColorDialog *colorPanel();

    // ---- Playback ----
    void play();
    void stop();
    void startClock();
    // One tick of the play clock.
    void timerAction();
    void endClock();
    void updatePreview();
    void reloadData();
    // Asks for the clip's current frame from its own player, from the track
    // view showing it (also the clip coming in under a cross-fade); null
    // when no track view shows it. Returns at once: `answer` gets the
    // frame on the main thread from its event loop.
    void screenshotsWithSource(const SourcePtr &source, std::function<void(QImage)> answer) const;

    // ---- Canvas geometry ----
    QRectF canvasFrame() const { return m_canvas; }
    float zoomIn();
    float zoomOut();
    void changePreviewScale(double scale);
    void changePreviewAspectRatio(double ratio);
    void resetContentViewFrameWithScaleX(float scaleX, float scaleY, bool isAspectRatio, float ratio);
    float previewAutoFit();
    void refreshUI(const QRectF &rect);
    void resetPreviewSize();
    void adaptFrame();

    // ---- Panning ----
    bool isMovingViewer() const { return m_isMovingViewer; }
    void previewMoveMode(bool moving);
    // Moves the canvas by (dx, dy) in pane coordinates while panning.
    void moveOffset(double dx, double dy);

    // ---- Context menu ----
    // The menu for a press at `point` (pane coordinates).
    QMenu *contextMenuAt(const QPoint &point);
    // Runs the entry with that id, as chosen from the menu opened at
    // `point` (pane coordinates).
    void menuAction(const QString &id, const QPoint &point);

    // ---- Project edits ----
    void addSource(const SourcePtr &source);
    void deleteSource(const SourcePtr &source);
    void didSeleteSource(const SourcePtr &source);
    void disSeleteSource(const SourcePtr &source);

    // ---- Callbacks of the layer and the stack ----
    void annotationViewAddAnnotation(annotations::AnnotationView *view, const SourcePtr &source) override;
    void annotationViewDeleteAnnotation(annotations::AnnotationView *view, const SourcePtr &source) override;
    void annotationViewDidSeleteAnnotation(annotations::AnnotationView *view, const SourcePtr &source) override;
    void annotationViewDisSeleteAnnotation(annotations::AnnotationView *view, const SourcePtr &source) override;
    void scalePreviewWhenMouseScrollWithOffset(double offset) override;
    void playViewAddAnnotation(PlayView *view, const SourcePtr &source) override;
    void playViewDeleteAnnotation(PlayView *view, const SourcePtr &source) override;
    void playViewDidSeleteAnnotation(PlayView *view, const SourcePtr &source) override;
    void playViewDisSeleteAnnotation(PlayView *view, const SourcePtr &source) override;
    void playViewDidPlayFinish(PlayView *view) override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void observeNotifications();
    void forgetNotifications();
    void postVariation(const QString &operation, const SourcePtr &source);
    void sourcesVariationChange(const QVariant &object);
    void orbitVariationNotification(const QVariant &object);
    void currentTimeChanged();
    void currentSourceChanged();
    void backgroundColorChanged();
    void setCanvasFrame(const QRectF &frame);
    void endPan();
    double usableScale(double scale) const;

    PlayView::TrackViewFactory m_factory;
    SoundEngine *m_engine = nullptr;
    PlayPreviewViewDelegate *m_delegate = nullptr;
    std::shared_ptr<VideoDataManager> m_videoDataManger;
    std::vector<QMetaObject::Connection> m_projectConnections;
    PlayView *m_playView = nullptr;
    annotations::AnnotationView *m_annotationView = nullptr;
    QWidget *m_contentView = nullptr;
    QRectF m_canvas;
    SourcePtr m_currentSource;
    PlayClock m_clock;
    bool m_isMovingViewer = false;
    bool m_middlePan = false;
    QPointF m_previousPoint;
    QColorDialog *m_colorPanel = nullptr;
    std::unique_ptr<QColorDialog> m_ownColorPanel;
};
