#pragma once
// Records the longest gap between turns of the main loop (a 1 ms timer's
// ticks) from its construction on, for benchmarks of work that should keep
// the main thread free.

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>

#include <algorithm>

struct StallWatch {
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 worst = 0;
    QTimer ticker;
    StallWatch()
    {
        clock.start();
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [this] {
            worst = std::max(worst, clock.elapsed() - last);
            last = clock.elapsed();
        });
        ticker.start();
    }
};
