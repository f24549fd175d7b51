#include "app/preview/PlayClock.h"

#include "app/model/sources/ClipMediaTime.h"
#include "app/model/sources/OVSource.h"
#include "app/sound/AudioItem.h"
#include "app/sound/NullSoundOutput.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <utility>

namespace {
// The sound leads the picture by more than this before the clock follows it.
constexpr double kFollowLead = 0.1;
} // namespace

PlayClock::PlayClock(QObject *parent, Now now)
    : QObject(parent)
    , m_now(now ? std::move(now) : NullSoundOutput::steadyClock())
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &PlayClock::fire);
}

void PlayClock::start(double fps)
{
    stop();
    if (!(fps > 0) || !std::isfinite(fps)) return;
    m_interval = 1.0 / fps;
    m_origin = m_now();
    m_fired = 0;
    m_running = true;
    aimNext();
}

void PlayClock::stop()
{
    m_running = false;
    ++m_generation;
    m_timer.stop();
}

double PlayClock::delayUntil(double origin, qint64 n, double interval, double now)
{
    const double delay = origin + double(n) * interval - now;
    return delay > 0 ? delay : 0.0;
}

double PlayClock::timeAfterTick(double currentTime, double interval, double audioPosition)
{
    const double t = currentTime + interval;
    if (std::isfinite(audioPosition) && audioPosition - t > kFollowLead) return audioPosition;
    return t;
}

double PlayClock::audioPosition(const AudioItem *item)
{
    if (!item || !item->source()) return std::numeric_limits<double>::quiet_NaN();
    const OVSource &source = *item->source();
    const float player = float(item->currentTime());
    const float speed = float(ClipMediaTime::speedOf(source));
    return double(player - float(source.trimLocation()) / speed + float(source.keyFrameStartTime()));
}

void PlayClock::fire()
{
    if (!m_running) return;
    ++m_fired;
    const quint64 generation = m_generation;
    emit tick();
    // Stopped or restarted by a handler of this tick.
    if (!m_running || generation != m_generation) return;
    aimNext();
}

void PlayClock::aimNext()
{
    const double now = m_now();
    // A tick that is already due fires once, at once, and the grid moves
    // with it: the ticks it missed are not made up.
    const double due = m_origin + double(m_fired + 1) * m_interval;
    if (due <= now) m_origin += now - due;
    m_nextDelay = delayUntil(m_origin, m_fired + 1, m_interval, now);
    m_timer.start(std::chrono::milliseconds(std::llround(m_nextDelay * 1000.0)));
}
