#pragma once
// A transparent cover that keeps the mouse from the views under it: it
// paints nothing, follows its parent's size and takes every press,
// release, double click, move, wheel turn and context-menu request.
// Main thread only.

#include <QtWidgets/QWidget>

class MaskView : public QWidget {
    Q_OBJECT

public:
    explicit MaskView(QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
};
