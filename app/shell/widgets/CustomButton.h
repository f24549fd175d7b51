#pragma once
// A borderless, see-through button that ignores the right mouse button: the
// popup menu's full-window backdrop, whose left click closes the menu.

#include <QtWidgets/QAbstractButton>

class CustomButton : public QAbstractButton {
public:
    explicit CustomButton(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};
