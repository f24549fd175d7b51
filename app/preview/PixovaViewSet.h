#pragma once
// One of the two view sets of a track view: an output view (VAPixovaView)
// shown through its widget, the view's pipeline manager and, while it shows
// a video clip, the clip's frame player. A set is free while its view has
// no source; a clip keeps the set it was loaded into until it is released.
//
// Without an OpenGL context the set has no view: it loads, seeks and draws
// nothing. Main thread only; a picture's passes and a video's frames draw
// on the processing queue without holding the main thread. A picture only
// moved inside the view (its position keys) draws no pass at all: its
// widget paints the drawn frame moved.

#include <QtCore/QSize>
#include <QtCore/QSizeF>
#include <QtCore/QtGlobal>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class ClipFramePlayer;
class GPUFilterManager;
class OVSource;
class QWidget;
class VAPixovaView;
class VAPixovaViewWidget;

class PixovaViewSet {
public:
    // The view's widget becomes a child of `content`, filling it.
    explicit PixovaViewSet(QWidget *content);
    ~PixovaViewSet();
    PixovaViewSet(const PixovaViewSet &) = delete;
    PixovaViewSet &operator=(const PixovaViewSet &) = delete;

    // Null without an OpenGL context.
    VAPixovaView *view() const { return m_view.get(); }
    VAPixovaViewWidget *widget() const { return m_widget; }
    GPUFilterManager *manager() const { return m_manager.get(); }
    ClipFramePlayer *player() const { return m_player.get(); }

    // The clip the set shows; null while free.
    std::shared_ptr<OVSource> source() const;
    bool isFree() const { return !source(); }
    bool shows(const std::shared_ptr<OVSource> &clip) const { return clip && source() == clip; }

    // Builds the clip's chain into the view: a video clip's movie with a
    // new frame player, or a track picture; any clip held before is
    // released first. Returns at once: the chain is connected (and a
    // picture drawn) on the processing queue, ahead of any frame or pass
    // asked for afterwards.
    void load(const std::shared_ptr<OVSource> &clip);
    // Lets go of the clip: no source, no player, no held image, alpha 0.
    void release();
    // Asks the player for the frame at media time m, at the size the view
    // draws it: `viewPixels` (the view's size in pixels) times its zoom.
    // A new size (a zoom) purges the view's free framebuffers from the pool.
    // 0 when there is no player (a picture, or no clip), else the
    // request's number.
    quint64 seek(double mediaTime, QSizeF viewPixels);
    // The view now has `viewPixels`: the frame asked for last is asked for
    // again at that size (nothing when the size is the same).
    void resizeFrame(QSizeF viewPixels);

    void setAlpha(double alpha);
    double alpha() const;
    // Lays the view over the other set's.
    void raise();
    // Draws a picture clip again with the view's current settings, on the
    // processing queue, and returns at once: the pass's number, or 0 when
    // nothing is drawn: not a picture, or no pass is on its way and the
    // view's last drawing had these settings, or differs from them only by
    // a move that keeps the frame inside the view (PixovaFrameShift); the
    // widget then paints that drawing moved. `finished` is called on the
    // processing queue once the pass has drawn. Passes run in the order
    // they were asked for.
    quint64 processImage(std::function<void()> finished = {});
    // The number of the pass finished last (0 before the first).
    quint64 answeredPass() const { return *m_answeredPass; }

private:
    std::shared_ptr<VAPixovaView> m_view;
    VAPixovaViewWidget *m_widget = nullptr;
    std::unique_ptr<GPUFilterManager> m_manager;
    std::unique_ptr<ClipFramePlayer> m_player;
    // The clip's look reads neighbouring pixels: frames go in at full size.
    bool m_lookNeedsFullFrames = false;
    // The media time and view size of the last request.
    std::optional<double> m_seekTime;
    QSizeF m_seekPixels;
    // The size frames were last asked at (empty: their own size; none before the first request).
    std::optional<QSize> m_drawnSize;
    // Picture passes: how many were asked for and the number of the one
    // finished last (written on the processing queue).
    quint64 m_askedPasses = 0;
    std::shared_ptr<std::atomic<quint64>> m_answeredPass = std::make_shared<std::atomic<quint64>>(0);
};
