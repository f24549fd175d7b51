#pragma once
// A scroll area that never scrolls by wheel itself: the wheel goes on to
// the view behind it.

#include <QtWidgets/QScrollArea>

class DisableScrollView : public QScrollArea {
public:
    explicit DisableScrollView(QWidget *parent = nullptr);

protected:
    void wheelEvent(QWheelEvent *event) override;
};
