#pragma once
// The peak of the last 0.1 s of 16-bit samples (4,410 at 44,100 Hz), in
// decibels relative to full scale: 0 for a full-scale sample, -6.02 for
// half, kSilence when the window holds only zeros or nothing. Any thread,
// one at a time.

#include <QtCore/QByteArray>

#include <vector>

class PeakLevelWindow {
public:
    static constexpr float kSilence = -160.0f;
    static constexpr int kWindowSamples = 4410;

    PeakLevelWindow();

    // Takes whole 16-bit little-endian samples.
    void add(const QByteArray &samples);
    void clear();
    float peakDecibels() const;

private:
    std::vector<quint16> m_magnitudes;
    size_t m_next = 0;
};
