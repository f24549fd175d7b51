#pragma once
// The track view stack of the preview pane: one track view per video track
// of the open project, each covering the whole stack, a later track drawn
// over an earlier one. It keeps the views' visibility in step with the
// tracks' hidden flags, hands the playhead, seeks, play and stop to every
// view, lays them out again when the canvas moves, and passes their clip
// overlays' callbacks on to its delegate (the pane).
//
// The list of views is kept in track order and every view's `orbitIndex`
// is its position in it: inserting or deleting a track renumbers the views
// after it, so no view names a track that does not exist. While a project
// is open the list is never empty (the pane's clock reads its first view).
//
// Views are made by a factory (the track compositor in the application);
// the stack owns them through Qt. The delegate is not owned. Main thread
// only.

#include "app/preview/PlayTrackViewDelegate.h"

#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class PlayTrackView;
class PlayViewDelegate;
class VideoDataManager;

class PlayView : public QWidget, public PlayTrackViewDelegate {
    Q_OBJECT
public:
    using TrackViewFactory = std::function<PlayTrackView *(QWidget *parent)>;

    // Builds the views for the store's current project.
    explicit PlayView(TrackViewFactory factory, QWidget *parent = nullptr);

    PlayViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(PlayViewDelegate *delegate) { m_delegate = delegate; }
    const std::shared_ptr<VideoDataManager> &videoDataManger() const { return m_videoDataManger; }
    // The track views, track 0 first (bottom).
    const std::vector<PlayTrackView *> &playItemsArray() const { return m_playItemsArray; }
    double currentTime() const { return m_currentTime; }

    // With as many views as the current project has tracks (one for a
    // project without tracks) only reloadItemData; otherwise the views are
    // made again for the store's current project.
    void reloadData();
    // Every view reloads and follows its track's hidden flag.
    void reloadItemData();
    // The canvas moved or changed size (the rectangle is not used: the
    // store's canvas frame is): while a pan is in progress (layout bit 8)
    // the views only move, otherwise they are laid out again.
    void reloadItemSize(const QRectF &rect);
    // Every view fits its clip to the store's canvas frame.
    void reloadAutoFit(const QRectF &rect);

    // Track `index` was inserted (or appended): a view for it goes into the
    // stack at its place; views after it move up by one. The first track of
    // a project that had none is shown by the empty view already there.
    void addOrbit(int64_t index);
    // Track `index` was deleted: its view goes, views after it move down by
    // one; an empty list gets a new view for track 0.
    void deleteOrbit(int64_t index);
    void invisibleOrbit(int64_t index);
    void visibleOrbit(int64_t index);

    void setCurrentTime(double time);
    void updateCurrnetTime(double time, bool isSeekToTime);
    void play();
    void stop();

    void playPixovaViewDeleteAnnotation(PlayTrackView *view, const SourcePtr &source) override;
    void playPixovaViewDidSeleteAnnotation(PlayTrackView *view, const SourcePtr &source) override;
    void playPixovaViewDisSeleteAnnotation(PlayTrackView *view, const SourcePtr &source) override;
    void playPixovaViewDidChangeAnnotation(PlayTrackView *view, const SourcePtr &source) override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    // Every view covers the whole stack, so a press reaches the topmost
    // view first. A press it passes on is offered to the views below it in
    // turn: a clip on a lower track is picked where no higher track takes
    // the press. The view that takes it gets the drag and the release.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void buildViews();
    PlayTrackView *makeView(int64_t index);
    void dropView(PlayTrackView *view);
    // Stacking and `orbitIndex` follow the list order.
    void renumber();
    bool isTrackHidden(int64_t index) const;
    // The visible view whose widgets took the press at `pos`, or null.
    PlayTrackView *viewAt(const QPoint &pos) const;
    // Sends `event` to `view`'s widget under the pointer, going no further
    // up than `view`; true when one of them took it.
    bool offer(PlayTrackView *view, QMouseEvent *event);
    std::size_t trackCount() const;
    // One view per track; an open project without tracks still has one,
    // empty, for track 0; no project has none.
    std::size_t viewCount() const;

    TrackViewFactory m_factory;
    PlayViewDelegate *m_delegate = nullptr;
    std::shared_ptr<VideoDataManager> m_videoDataManger;
    std::vector<PlayTrackView *> m_playItemsArray;
    double m_currentTime = 0;
    // The one view is the empty one of a project without tracks.
    bool m_standIn = false;
    QPointer<PlayTrackView> m_pressTarget;
};
