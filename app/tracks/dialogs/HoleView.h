#pragma once
// The crop dialog's hole: a red outline with four corner marks, resized by
// dragging a corner (grabbed within 15 points) while the opposite corner
// stays. A step that would make it narrower or lower than 50 points or
// leave the mask is refused and the corner waits for the pointer to come
// back; a press elsewhere grabs nothing. Its frame is kept in the mask's
// y-up coordinates. Main thread.

#include <QtWidgets/QWidget>

#include <functional>

class HoleView : public QWidget {
    Q_OBJECT

public:
    static constexpr double kCornerReach = 15;
    static constexpr double kMinimumSide = 50;

    explicit HoleView(QWidget *mask);

    // The frame in the mask's coordinates (origin bottom-left, y up).
    QRectF holeFrame() const { return m_frame; }
    void setHoleFrame(const QRectF &frame);
    // 0 none, 1 bottom-left, 2 bottom-right, 3 top-right, 4 top-left.
    int verticesNumber() const { return m_verticesNumber; }
    void setChangeFrameBlock(std::function<void()> block) { m_changeFrameBlock = std::move(block); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // A point of this view's events in the mask's y-up coordinates.
    QPointF inMask(const QPointF &local) const;

    QRectF m_frame;
    int m_verticesNumber = 0;
    QPointF m_prePoint;
    std::function<void()> m_changeFrameBlock;
};
