#pragma once
// A progress ring with its percentage in the middle: a light grey circle
// and a blue (#4688F8) arc from 12 o'clock clockwise over the fraction.
// The drawn fraction is clamped to [0, 1], NaN as 0, and the label reads
// "%0.1f%%" of what is drawn (NaN: "0.0%", 250: "100.0%").

#include <QtWidgets/QWidget>

class QLabel;

class ProgressBarView : public QWidget {
public:
    static const QColor kArcColor;

    // Shows 70 % until the first setPercent.
    explicit ProgressBarView(QWidget *parent = nullptr);

    float progressValue() const { return m_progressValue; }
    // Stores without redrawing (the next repaint shows it).
    void setProgressValue(float value);
    // percent in 0-100; `animated` eases the ring there over 0.2 s.
    void setPercent(float percent, bool animated);
    QLabel *progressLabel() const { return m_progressLabel; }
    // The ring's radius for the view's width.
    float ringRadius() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    float m_progressValue = 0.7f;
    float m_drawnValue = 0.7f;
    QLabel *m_progressLabel;
};
