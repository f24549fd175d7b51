#pragma once
// Counting a preview pane's play on the track compositor, for the play
// benchmarks.
//
// TrackFramesDrawn calls back once every track view of the pane's stack
// has drawn its frames for the awaited time.
//
// RealPlayCount counts one run of real play: a frame is dropped when its
// tick came more than 1.5 intervals after the one before, or when the
// frames its tick asked for were not drawn by every track before the next
// tick (half a frame or more off target). Make it after the pane, so its
// tick handler runs after the pane's own and sees the tick's project time.
// Main thread.

#include "bench/preview/TickPeriods.h"

#include <QtCore/QObject>

#include <functional>

class PlayPreviewView;
class VideoDataManager;

class TrackFramesDrawn : public QObject {
public:
    TrackFramesDrawn(PlayPreviewView &pane, std::function<void(double)> drawn);
    // The time whose frames are awaited from every track.
    void await(double time);

private:
    int m_tracks = 0;
    double m_watched = -1;
    int m_pending = 0;
};

// Puts the project at `time` and waits until every track has drawn it, as
// a project stands on screen before play starts (a time other than the
// current one is visited first, so the frame is drawn again). False after
// ten seconds without it.
bool showBeforePlay(PlayPreviewView &pane, VideoDataManager &project, double time);

class RealPlayCount : public QObject {
public:
    explicit RealPlayCount(PlayPreviewView &pane);
    // Starts the tick periods; call right before play.
    void start() { m_ticks.start(); }
    int dropped() const { return m_ticks.late() + m_undrawn; }
    double meanPeriod() const { return m_ticks.meanPeriod(); }
    // Ticks counted (one more than the periods).
    int ticks() const { return m_ticks.periods() + 1; }

private:
    TickPeriods m_ticks;
    TrackFramesDrawn m_frames;
    int m_undrawn = 0;
    double m_asked = -1;
    bool m_drawn = true;
};
