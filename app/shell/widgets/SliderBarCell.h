#pragma once
// A horizontal slider with a thin two-tone track: grey (#C1C1C1) under a
// green (#22FFA6) fill of f (width - 8) from the left, f the value's share
// of the range (0 when the range is empty, clamped to [0, 1]). `disabled`
// greys the fill out (#AAAAAA) without changing what the slider does.

#include <QtWidgets/QSlider>

class SliderBarCell : public QSlider {
public:
    static constexpr int kTrackHeight = 3;

    explicit SliderBarCell(QWidget *parent = nullptr);

    bool disabled() const { return m_disabled; }
    void setDisabled(bool disabled);
    // The filled share of the track.
    double fraction() const;
    // The track's rectangle in the slider.
    QRectF trackRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_disabled = false;
};
