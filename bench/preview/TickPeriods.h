#pragma once
// The play clock's tick periods over one run of real play: the mean period
// and the ticks that came more than 1.5 intervals after the one before.

#include <QtCore/QElapsedTimer>

class TickPeriods {
public:
    void start() { m_clock.start(); }
    // Called on each tick; `interval` is the clock's tick interval (s).
    void tick(double interval)
    {
        const qint64 now = m_clock.nsecsElapsed();
        if (m_last >= 0) {
            const double period = double(now - m_last) * 1e-9;
            m_sum += period;
            ++m_count;
            if (period > 1.5 * interval) ++m_late;
        }
        m_last = now;
    }
    int late() const { return m_late; }
    // Periods measured (one fewer than the ticks).
    int periods() const { return m_count; }
    double meanPeriod() const { return m_count ? m_sum / m_count : 0; }

private:
    QElapsedTimer m_clock;
    qint64 m_last = -1;
    double m_sum = 0;
    int m_count = 0;
    int m_late = 0;
};
