/*
 * Keeps the last 4,410 absolute sample values in a ring that add() overwrites oldest first and
 * peakDecibels() scans whole at each query.
 */
#include "app/library/record/PeakLevelWindow.h"

#include <QtCore/QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdlib>

PeakLevelWindow::PeakLevelWindow() : m_magnitudes(kWindowSamples, 0) {}

void PeakLevelWindow::add(const QByteArray &samples)
{
    const qsizetype count = samples.size() / 2;
    for (qsizetype i = 0; i < count; ++i) {
        const qint16 value = qFromLittleEndian<qint16>(samples.constData() + 2 * i);
        // Widened to int first: the magnitude of -32768 is 32768, which fits quint16 but not
        // qint16.
        m_magnitudes[m_next] = quint16(std::abs(int(value)));
        m_next = (m_next + 1) % m_magnitudes.size();
    }
}

void PeakLevelWindow::clear()
{
    std::fill(m_magnitudes.begin(), m_magnitudes.end(), quint16(0));
    m_next = 0;
}

float PeakLevelWindow::peakDecibels() const
{
    const quint16 peak = *std::max_element(m_magnitudes.begin(), m_magnitudes.end());
    if (peak == 0) return kSilence;
    return std::max(kSilence, float(20.0 * std::log10(double(peak) / 32768.0)));
}
