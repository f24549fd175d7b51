/*
 * Opens a device only if it is in the given list, and turns a running sample counter into sine
 * buffers.
 */
#include "tests/library-record/support/ToneCaptureBackend.h"

#include <QtCore/QtEndian>

#include <cmath>
#include <numbers>

namespace quiblet::test {

ToneCaptureBackend::ToneCaptureBackend(QList<AudioCaptureDevice> devices) : m_devices(std::move(devices)) {}

bool ToneCaptureBackend::open(const AudioCaptureDevice &device)
{
    m_open = m_devices.contains(device) ? device : AudioCaptureDevice();
    return isOpen();
}

void ToneCaptureBackend::feed(int buffers)
{
    // Checked before each buffer, since a receiver of samplesRead may close the device.
    for (int b = 0; b < buffers && isOpen(); ++b) {
        QByteArray bytes(kBufferSamples * 2, Qt::Uninitialized);
        // m_sample carries on between buffers, so the second starts at sample 4410 without a phase
        // jump.
        for (int i = 0; i < kBufferSamples; ++i, ++m_sample) {
            const double value = kAmplitude * std::sin(2 * std::numbers::pi * 440.0 * double(m_sample) / 44100.0);
            qToLittleEndian(qint16(std::lround(value * 32767)), bytes.data() + 2 * i);
        }
        emit samplesRead(bytes);
    }
}

void ToneCaptureBackend::lose()
{
    m_open = {};
    emit captureFailed(QStringLiteral("removed"));
}

} // namespace quiblet::test
