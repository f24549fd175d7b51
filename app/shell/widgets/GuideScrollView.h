#pragma once
// A scroll area the wheel never scrolls: wheel turns over it, its viewport
// or its scroll bars are taken and go nowhere, neither to it nor to the
// views behind it. Its offset changes only in code.

#include <QtWidgets/QScrollArea>

class GuideScrollView : public QScrollArea {
    Q_OBJECT

public:
    explicit GuideScrollView(QWidget *parent = nullptr);

protected:
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
