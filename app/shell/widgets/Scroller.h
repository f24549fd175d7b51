#pragma once
// A flat scroll bar: with a background colour it fills its area with it and
// draws only the knob; without one it draws as the style does.

#include <QtGui/QColor>
#include <QtWidgets/QScrollBar>

class Scroller : public QScrollBar {
public:
    explicit Scroller(Qt::Orientation orientation, QWidget *parent = nullptr);

    QColor bgColor() const { return m_bgColor; }
    void setBgColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_bgColor;
};
