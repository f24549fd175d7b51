#pragma once
// The playhead's handle above the ruler. A press alone moves nothing; every
// drag event tells the delegate where the pointer is (Shift recorded in the
// editor state for snapping), and while the pointer stays within 35 points
// of either edge of the timeline's time area a 0.05 s timer scrolls it, one
// step a tick, until a step answers that it can go no further. The release
// stops the timer and settles the playhead 0.2 s later. Main thread only.

#include <QtWidgets/QWidget>

class IndicatorViewDelegate;
class QTimer;

class IndicatorView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 32;
    static constexpr int kHeight = 20;
    static constexpr int kEdgeZone = 35;
    static constexpr int kScrollIntervalMs = 50;
    static constexpr int kSettleDelayMs = 200;

    explicit IndicatorView(QWidget *parent = nullptr);

    IndicatorViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(IndicatorViewDelegate *delegate) { m_delegate = delegate; }

    bool isLeft() const { return m_isLeft; }
    // The auto-scroll timer, null while none runs.
    QTimer *timer() const { return m_timer; }
    // One tick of the auto-scroll timer.
    void scroll();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void changeIndicatorPosition(QMouseEvent *event);
    void stopTimer();

    IndicatorViewDelegate *m_delegate = nullptr;
    bool m_isLeft = false;
    QTimer *m_timer = nullptr;
};
