#pragma once
// The loudness of a sound reduced to about fifty values a second and
// channel: the mean of the absolute sample values over windows of
// (rate div 50) + 1 whole frames, running on across the buffers fed in.
// At most two channels are kept, each in its own list; a silent window adds
// nothing to its list, and a trailing window shorter than the rest is
// dropped. No channels or a rate under 50 reduce to nothing.

#include <QtCore/QtGlobal>

#include <array>
#include <vector>

class WaveformReduction {
public:
    static constexpr int kWindowsPerSecond = 50;
    static constexpr int kMaxKeptChannels = 2;

    WaveformReduction(int sampleRate, int channels);

    bool isValid() const { return m_windowFrames > 0; }
    // The channels per frame of what is fed in, and how many are kept.
    int channels() const { return m_channels; }
    int keptChannels() const { return isValid() ? std::min(m_channels, kMaxKeptChannels) : 0; }
    // Frames in one window (rate div 50 + 1).
    qint64 windowFrames() const { return m_windowFrames; }

    // Takes `frames` interleaved frames of `channels()` 16-bit samples.
    void addFrames(const qint16 *samples, qint64 frames);

    // The values of the first and second kept channel, in reading order.
    const std::vector<int> &values(int channel) const { return m_values[size_t(channel)]; }

private:
    int m_channels = 0;
    qint64 m_windowFrames = 0;
    qint64 m_framesInWindow = 0;
    // Each sum holds at most windowFrames × 32768, well inside 32 bits for
    // every rate a sound file can carry.
    std::array<quint32, kMaxKeptChannels> m_sums{};
    std::array<std::vector<int>, kMaxKeptChannels> m_values;
};
