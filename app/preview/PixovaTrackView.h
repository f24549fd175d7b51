#pragma once
// The track compositor as one view of the track view stack: a
// PlayPixovaView filling this widget, driven for the project the stack
// shows. Hiding this view hides the compositor too, so a hidden track
// stays silent. The compositor's overlay callbacks go on to the stack.
//
// Owns the compositor through Qt. Main thread only.

#include "app/preview/PlayPixovaViewDelegate.h"
#include "app/preview/PlayTrackView.h"
#include "app/preview/PlayView.h"

class PlayPixovaView;
class SoundEngine;
class VideoDataManager;

class PixovaTrackView : public PlayTrackView, public PlayPixovaViewDelegate {
    Q_OBJECT
public:
    PixovaTrackView(VideoDataManager *project, QWidget *parent = nullptr, SoundEngine *engine = nullptr);

    // Track views for the store's current project, sound through `engine`
    // (the application's when none).
    static PlayView::TrackViewFactory factory(SoundEngine *engine = nullptr);

    PlayPixovaView *pixovaView() const { return m_view; }
    bool isSeleted() const { return m_isSeleted; }

    void setOrbitIndex(int64_t index) override;
    void setItemEnabled(bool enabled) override;
    void reloadData() override;
    void resetFrame(const QRectF &canvas) override;
    void movePixovaView() override;
    void autoFitFrame(const QRectF &canvas) override;
    void setCurrentTime(double time) override;
    double currentTime() const override;
    void updateCurrnetTime(double time, bool isSeekToTime) override;
    void play() override;
    void stop() override;
    void clean() override;
    void removeAllSubject() override;
    void setIsSeleted(bool selected) override;
    SourcePtr source() const override;
    void askImage(const SourcePtr &clip, std::function<void(QImage)> answer) override;
    AudioItem *currentAudioItem() const override;
    void setVisible(bool visible) override;

    void playPixovaViewDeleteAnnotation(PlayPixovaView *view, const SourcePtr &source) override;
    void playPixovaViewDidSeleteAnnotation(PlayPixovaView *view, const SourcePtr &source) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    PlayPixovaView *m_view;
    QRectF m_canvas;
    bool m_isSeleted = false;
};
