#pragma once
// The tick scale beside a level bar: five light grey ticks at x = i (W - 2)
// / 4, the outer and middle ones 5 px long, the others 3 px; standing on the
// bottom edge, or hanging from the top edge with `isDown`.

#include <QtWidgets/QWidget>

class VolumnCalibView : public QWidget {
public:
    explicit VolumnCalibView(QWidget *parent = nullptr);

    bool isDown() const { return m_isDown; }
    void setIsDown(bool down);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_isDown = false;
};
