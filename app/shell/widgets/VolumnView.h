#pragma once
// An animated level bar: a green (#00FFA6) bar over a light grey rounded
// track, eased over 0.5 s to the level's share of the width. The level is
// clamped to [0, 1], NaN as 0.

#include <QtWidgets/QWidget>

class QPropertyAnimation;

class VolumnView : public QWidget {
public:
    static constexpr int kAnimationMilliseconds = 500;

    explicit VolumnView(QWidget *parent = nullptr);

    double value() const { return m_value; }
    void setValue(double value);
    QWidget *valueView() const { return m_valueView; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    double m_value = 0;
    QWidget *m_valueView;
    QPropertyAnimation *m_animation;
};
