#pragma once
// A scroll area of the timeline (the bar area, the header column) that tells
// its owner when the user scrolls it and when that scrolling ends: the end
// is the release of a scroll bar, or 0.3 s after the last step of any other
// scrolling (wheel, arrows, clicks in the bar), as MyScrollView times it.
// Scrolls made by the program (scrollContentTo) report nothing. Main thread.

#include <QtCore/QPoint>
#include <QtWidgets/QScrollArea>

class QTimer;

class TimelineScrollArea : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kEndDelayMilliseconds = 300;

    explicit TimelineScrollArea(QWidget *parent = nullptr);

    // The visible rectangle's origin in the document.
    QPoint visibleOrigin() const;
    // Scrolls without reporting it.
    void scrollContentTo(QPoint origin);
    // Runs `change` (a resize of the document, say) without reporting the
    // scrolling it causes.
    template <typename Change> void quietly(Change change)
    {
        ++m_quiet;
        change();
        --m_quiet;
    }

signals:
    void liveScrolled(QPoint origin);
    void liveScrollEnded();

private:
    void userScrolled();

    QTimer *m_endTimer;
    int m_quiet = 0;
};
