#pragma once
// The splitter between the video-track area and the ruler: a 10-point band
// across its middle shows the up-down cursor, and a drag there hands every
// pointer position to the owner, which sets the track area's height. It
// ignores hovering, dragging and releasing while the preview plays or while
// the open project is being transferred. Main thread only.

#include <QtCore/QPointF>
#include <QtWidgets/QWidget>

#include <functional>

class AdjustSpaceView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBandHeight = 10;

    using MovePointBlock = std::function<void(QMouseEvent *event, QPointF windowPoint)>;
    using BeginEndMoveBlock = std::function<void(bool begins)>;

    explicit AdjustSpaceView(QWidget *parent = nullptr);

    void setMovePointBlock(MovePointBlock block) { m_movePointBlock = std::move(block); }
    void setBeginEndMoveBlock(BeginEndMoveBlock block) { m_beginEndMoveBlock = std::move(block); }

    // Switches the hover band on (every tool but the zoom tool) or off.
    void isEnabledAreaTrack(bool enabled);
    bool isAreaTrackEnabled() const { return m_bandEnabled; }
    // The band in the splitter's coordinates (empty while switched off).
    QRect band() const;
    bool isDrag() const { return m_isDrag; }

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    static bool mayResize();
    void hover(bool inside);

    MovePointBlock m_movePointBlock;
    BeginEndMoveBlock m_beginEndMoveBlock;
    bool m_bandEnabled = true;
    bool m_inBand = false;
    bool m_isDrag = false;
};
