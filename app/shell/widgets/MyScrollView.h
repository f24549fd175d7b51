#pragma once
// A scroll area that scrolls only sideways and hands mostly vertical wheel
// movement (|dy| > |dx|) on to the view behind it, for sideways lists inside
// a vertically scrolling area. Shift turns a vertical wheel sideways. Each
// sideways step posts "NSScrollViewDidLiveScrollNotification" (object: the
// view); 0.3 s after the last step, "NSScrollViewDidEndLiveScrollNotification"
// (no object). Main thread.

#include <QtWidgets/QScrollArea>

class QTimer;

class MyScrollView : public QScrollArea {
public:
    static const QString kDidLiveScroll;
    static const QString kDidEndLiveScroll;
    static constexpr int kEndDelayMilliseconds = 300;
    // Pixels per wheel notch (120 eighths of a degree) without pixel deltas.
    static constexpr int kPixelsPerNotch = 30;

    explicit MyScrollView(QWidget *parent = nullptr);
    void endScroll();

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    QTimer *m_endTimer;
};
