#pragma once
// One track's view in the track view stack, as the stack and the preview
// pane drive it: the track it shows, the canvas frame, the playhead, play
// and stop, selection, its current clip, picture and sound. The track
// compositor is one; the stack makes its views through a factory, so the
// stack's own rules are tested with plain widgets.
//
// Owned by the stack (its Qt parent); main thread only.

#include <QtCore/QRectF>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class AudioItem;
class OVSource;
class PlayTrackViewDelegate;

class PlayTrackView : public QWidget {
    Q_OBJECT
public:
    using SourcePtr = std::shared_ptr<OVSource>;

    explicit PlayTrackView(QWidget *parent = nullptr)
        : QWidget(parent)
    {
    }

    int64_t orbitIndex() const { return m_orbitIndex; }
    virtual void setOrbitIndex(int64_t index) { m_orbitIndex = index; }
    PlayTrackViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(PlayTrackViewDelegate *delegate) { m_delegate = delegate; }
    // The stack's flag for the view's clip overlay (not QWidget's state).
    bool isItemEnabled() const { return m_isItemEnabled; }
    virtual void setItemEnabled(bool enabled) { m_isItemEnabled = enabled; }

    // Refills the track's clips and shows the frame at the stored time.
    virtual void reloadData() = 0;
    // Lays the content out on the canvas frame (pane coordinates).
    virtual void resetFrame(const QRectF &canvas) = 0;
    // Moves the laid-out content with the canvas while it is panned.
    virtual void movePixovaView() = 0;
    // Fits the current clip to the canvas.
    virtual void autoFitFrame(const QRectF &canvas) = 0;
    virtual void setCurrentTime(double time) = 0;
    virtual double currentTime() const = 0;
    virtual void updateCurrnetTime(double time, bool isSeekToTime) = 0;
    virtual void play() = 0;
    // Stops the sound; the view goes on showing the frame at its playhead.
    virtual void stop() = 0;
    // Clears the shown pictures; then takes the content out of the view.
    virtual void clean() = 0;
    virtual void removeAllSubject() = 0;
    virtual void setIsSeleted(bool selected) = 0;
    // The clip last shown (null before any).
    virtual SourcePtr source() const = 0;
    // Asks for the current frame of `clip` from its own player (either clip
    // of a cross-fade), upright at its own size, once the player has
    // answered what it was asked before; null when the view does not show
    // that clip or has no frame of it. Returns at once: `answer` gets the
    // frame on the main thread from its event loop.
    virtual void askImage(const SourcePtr &clip, std::function<void(QImage)> answer) = 0;
    // The sound started last while playing, or null.
    virtual AudioItem *currentAudioItem() const = 0;

private:
    int64_t m_orbitIndex = 0;
    PlayTrackViewDelegate *m_delegate = nullptr;
    bool m_isItemEnabled = true;
};
