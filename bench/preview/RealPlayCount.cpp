/*
 * Reduces the draw signals of separate tracks to one callback per awaited time, on which both the
 * wait before play and the count of undrawn frames rest. Each await() replaces the one before, so
 * only the latest time can complete.
 */
#include "bench/preview/RealPlayCount.h"

#include "app/model/document/VideoDataManager.h"
#include "app/preview/PixovaTrackView.h"
#include "app/preview/PlayClock.h"
#include "app/preview/PlayPixovaView.h"
#include "app/preview/PlayPreviewView.h"
#include "app/preview/PlayView.h"

#include <QtCore/QEventLoop>
#include <QtCore/QTimer>

TrackFramesDrawn::TrackFramesDrawn(PlayPreviewView &pane, std::function<void(double)> drawn)
{
    // Tracks are counted once, here, so the pane's stack must already be built.
    for (PlayTrackView *view : pane.playView()->playItemsArray()) {
        ++m_tracks;
        connect(static_cast<PixovaTrackView *>(view)->pixovaView(), &PlayPixovaView::framesDrawn, this,
                [this, drawn](double time) {
                    // An exact comparison: late signals for an earlier time must not lower the new
                    // count.
                    if (time != m_watched) return;
                    if (--m_pending == 0) drawn(time);
                });
    }
}

void TrackFramesDrawn::await(double time)
{
    m_watched = time;
    m_pending = m_tracks;
}

bool showBeforePlay(PlayPreviewView &pane, VideoDataManager &project, double time)
{
    QEventLoop loop;
    bool drawn = false;
    TrackFramesDrawn frames(pane, [&](double) {
        drawn = true;
        loop.quit();
    });
    for (const double shown : {time + 1.0, time}) {
        drawn = false;
        frames.await(shown);
        project.setCurrentTime(shown);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        // Drawing may finish inside setCurrentTime; a quit() before exec() is lost, so entering
        // the loop then would wait for the timer.
        if (!drawn) loop.exec();
        if (!drawn) return false;
    }
    return true;
}

RealPlayCount::RealPlayCount(PlayPreviewView &pane)
    : m_frames(pane, [this](double) { m_drawn = true; })
{
    connect(&pane.clock(), &PlayClock::tick, this, [this, &pane] {
        m_ticks.tick(pane.clock().timeInterval());
        // The pane's own handler of the tick ran first: the time is set.
        if (m_asked >= 0 && !m_drawn) ++m_undrawn;
        m_asked = pane.videoDataManger()->currentTime();
        m_frames.await(m_asked);
        m_drawn = false;
    });
}
