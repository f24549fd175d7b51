#pragma once
// A small spinning indicator (twelve fading spokes), for the busy overlay
// and the thumbnail pictures. Turns only while started. A progress colour
// tints every spoke while each keeps its own opacity.

#include <QtCore/QBasicTimer>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

class BusySpinner : public QWidget {
public:
    static constexpr int kSize = 32;

    explicit BusySpinner(QWidget *parent = nullptr);
    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return m_timer.isActive(); }
    void setProgressColor(const QColor &color);
    QColor progressColor() const { return m_color; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    QBasicTimer m_timer;
    int m_step = 0;
    QColor m_color{90, 90, 90};
};
