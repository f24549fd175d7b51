/*
 * Turns value changes of either scroll bar into liveScrolled, and a release or a pause into
 * liveScrollEnded. Program scrolls pass through quietly, whose counter mutes the reports and,
 * unlike a flag, allows nesting.
 */
#include "app/timeline/view/TimelineScrollArea.h"

#include <QtCore/QTimer>
#include <QtWidgets/QScrollBar>

TimelineScrollArea::TimelineScrollArea(QWidget *parent) : QScrollArea(parent), m_endTimer(new QTimer(this))
{
    setFrameShape(QFrame::NoFrame);
    m_endTimer->setSingleShot(true);
    m_endTimer->setInterval(kEndDelayMilliseconds);
    connect(m_endTimer, &QTimer::timeout, this, &TimelineScrollArea::liveScrollEnded);
    for (QScrollBar *bar : {horizontalScrollBar(), verticalScrollBar()}) {
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            if (m_quiet == 0) userScrolled();
        });
        connect(bar, &QScrollBar::sliderReleased, this, [this] {
            // Stops a pending pause from reporting the same end a second time.
            m_endTimer->stop();
            emit liveScrollEnded();
        });
    }
}

QPoint TimelineScrollArea::visibleOrigin() const
{
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void TimelineScrollArea::scrollContentTo(QPoint origin)
{
    quietly([&] {
        horizontalScrollBar()->setValue(origin.x());
        verticalScrollBar()->setValue(origin.y());
    });
}

void TimelineScrollArea::userScrolled()
{
    // Starting a running timer restarts it, so the pause counts from the last step.
    emit liveScrolled(visibleOrigin());
    // A held scroll bar ends at its release; the rest after a pause.
    if (!horizontalScrollBar()->isSliderDown() && !verticalScrollBar()->isSliderDown()) m_endTimer->start();
}
