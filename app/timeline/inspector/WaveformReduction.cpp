/*
 * Averages absolute sample values over fixed windows, one running sum per kept channel. Sums and
 * the frame count persist between addFrames calls, so the size of the buffers does not affect the
 * result.
 */
#include "app/timeline/inspector/WaveformReduction.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Rates past this are no sound file's; they would let a window's sum run
// out of 32 bits.
constexpr int kMaxSampleRate = 3'000'000;

} // namespace

WaveformReduction::WaveformReduction(int sampleRate, int channels)
    : m_channels(std::max(channels, 0))
{
    // At 44100 Hz a window is 44100 / 50 + 1 = 883 frames. Otherwise it stays 0, which isValid
    // reports and addFrames takes as a reason to do nothing.
    if (m_channels > 0 && sampleRate >= kWindowsPerSecond && sampleRate <= kMaxSampleRate)
        m_windowFrames = sampleRate / kWindowsPerSecond + 1;
}

void WaveformReduction::addFrames(const qint16 *samples, qint64 frames)
{
    if (!isValid() || !samples) return;
    const int kept = keptChannels();
    for (qint64 frame = 0; frame < frames; ++frame) {
        const qint16 *first = samples + frame * m_channels;
        for (int channel = 0; channel < kept; ++channel)
            m_sums[size_t(channel)] += quint32(std::abs(int(first[channel])));
        if (++m_framesInWindow < m_windowFrames) continue;
        for (int channel = 0; channel < kept; ++channel) {
            const int mean = int(m_sums[size_t(channel)] / quint32(m_windowFrames));
            if (mean > 0) m_values[size_t(channel)].push_back(mean);
            m_sums[size_t(channel)] = 0;
        }
        m_framesInWindow = 0;
    }
}
