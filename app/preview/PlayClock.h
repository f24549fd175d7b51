#pragma once
// The play clock of the preview pane: ticks once per frame while the
// project plays. Each tick is a single-shot timer aimed at start + n / fps
// on a monotonic clock, so the ticks do not drift the way a repeating
// millisecond timer does; a tick that comes after the next one was due
// moves the grid instead of firing the missed ticks in a burst. Timers
// fire in every event loop, so the clock keeps ticking while a menu or a
// dialog runs its own loop.
//
// What a tick does to the project time is the pane's; the pure steps of it
// (the time after a tick, the sound's place on the time line) live here so
// they are tested without a timer.
//
// Main thread only. `stop` may be called from a tick's own handler: it only
// stops the timer, which stays the clock's own.

#include <QtCore/QObject>
#include <QtCore/QTimer>

#include <functional>

class AudioItem;

class PlayClock : public QObject {
    Q_OBJECT
public:
    // Seconds of a monotonic clock, any origin.
    using Now = std::function<double()>;

    // Without `now`, the monotonic clock.
    explicit PlayClock(QObject *parent = nullptr, Now now = {});

    // Starts ticking at `fps` frames per second, the first tick one
    // interval from now; replaces a running schedule. A rate that is not a
    // positive finite number starts nothing.
    void start(double fps);
    void stop();
    bool isRunning() const { return m_running; }
    // The tick interval, 1.0 / fps (0 before the first start).
    double timeInterval() const { return m_interval; }
    // Ticks fired since the last start.
    qint64 tickCount() const { return m_fired; }
    // The delay (s) the next tick was aimed at when it was scheduled.
    double nextTickDelay() const { return m_nextDelay; }

    // The delay (s, never negative) until tick `n` of a grid that started at
    // `origin`, at time `now`.
    static double delayUntil(double origin, qint64 n, double interval, double now);
    // The project time after a tick: t = currentTime + interval, unless the
    // sound's position on the time line is more than 0.1 s ahead of t; a
    // position that is not a finite number never wins and the time never
    // moves back.
    static double timeAfterTick(double currentTime, double interval, double audioPosition);
    // Where a playing audio item is on the project's time line: its position
    // on the speed-scaled timeline - trimLocation / speed + the source's
    // keyFrameStartTime(), in single precision as the player reports it;
    // NaN without an item or a source.
    static double audioPosition(const AudioItem *item);

signals:
    void tick();

private:
    void fire();
    void aimNext();

    Now m_now;
    QTimer m_timer;
    double m_interval = 0;
    double m_origin = 0;
    double m_nextDelay = 0;
    qint64 m_fired = 0;
    quint64 m_generation = 0;
    bool m_running = false;
};
