/*
 * Simulates playback by counting: writes raise the written count, and the played count follows the
 * clock without passing it. Queries and writes first call advance(), so the counts are current
 * when they are used. The capture buffer has its own lock, while the counters have none and belong
 * to the pumping thread.
 */
#include "app/sound/NullSoundOutput.h"

#include <QtCore/QElapsedTimer>

#include <algorithm>
#include <cmath>

NullSoundOutput::NullSoundOutput(Clock clock, double bufferSeconds)
    : m_clock(std::move(clock)), m_bufferSeconds(bufferSeconds)
{
}

NullSoundOutput::Clock NullSoundOutput::steadyClock()
{
    // Shared, because a std::function must be copyable and its copies have to read the same timer.
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    return [timer] { return double(timer->nsecsElapsed()) / 1e9; };
}

bool NullSoundOutput::start(int sampleRate, int channels)
{
    m_sampleRate = sampleRate;
    m_channels = channels;
    m_bufferFrames = std::max<qint64>(1, qint64(std::llround(m_bufferSeconds * sampleRate)));
    m_origin = m_clock();
    m_clockFrames = 0;
    return true;
}

void NullSoundOutput::advance()
{
    // Counting whole frames from the origin, not from the last look, keeps rounding losses from
    // adding up.
    const qint64 now = qint64(std::floor((m_clock() - m_origin) * m_sampleRate));
    const qint64 elapsed = std::max<qint64>(0, now - m_clockFrames);
    // Time that finds nothing queued is used up as well: with 200 frames queued and 480 elapsed,
    // 200 play and the other 280 do not count towards later writes.
    m_clockFrames = std::max(m_clockFrames, now);
    m_played = std::min(m_written, m_played + elapsed);
}

qint64 NullSoundOutput::framesQueued()
{
    advance();
    return m_written - m_played;
}

qint64 NullSoundOutput::framesFree()
{
    return std::max<qint64>(0, m_bufferFrames - framesQueued());
}

void NullSoundOutput::write(const float *samples, qint64 frames)
{
    advance();
    m_written += frames;
    const std::lock_guard lock(m_captureMutex);
    if (m_capture) m_captured.insert(m_captured.end(), samples, samples + frames * m_channels);
}

void NullSoundOutput::setCapture(bool capture)
{
    const std::lock_guard lock(m_captureMutex);
    m_capture = capture;
}

std::vector<float> NullSoundOutput::captured() const
{
    const std::lock_guard lock(m_captureMutex);
    return m_captured;
}
