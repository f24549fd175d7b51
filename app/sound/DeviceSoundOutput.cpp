/*
 * Opens a sink on the system's default output, preferring float samples and falling back to
 * 16-bit, and converts between the sink's bytes and the engine's frames. start() settles the
 * format, the frame size and the device that write() pushes to. The sample type chosen there
 * decides whether write() passes samples on as they are or through m_converted. Without an open
 * sink both frame counts are 0 and writes are dropped.
 */
#include "app/sound/DeviceSoundOutput.h"

#include <QtCore/QIODevice>
#include <QtMultimedia/QAudioDevice>
#include <QtMultimedia/QAudioSink>
#include <QtMultimedia/QMediaDevices>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kBufferSeconds = 0.1;

} // namespace

DeviceSoundOutput::DeviceSoundOutput() = default;

DeviceSoundOutput::~DeviceSoundOutput()
{
    stop();
}

bool DeviceSoundOutput::hasDevice()
{
    return !QMediaDevices::defaultAudioOutput().isNull();
}

bool DeviceSoundOutput::start(int sampleRate, int channels)
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) return false;
    m_format.setSampleRate(sampleRate);
    m_format.setChannelCount(channels);
    m_format.setSampleFormat(QAudioFormat::Float);
    if (!device.isFormatSupported(m_format)) m_format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(m_format)) {
        qWarning("The audio device takes neither float nor 16-bit sound at %d Hz", sampleRate);
        return false;
    }
    m_bytesPerFrame = m_format.bytesPerFrame();
    m_sink = std::make_unique<QAudioSink>(device, m_format);
    // bytesForDuration() takes microseconds: 0.1 s is 100000, which at 48000 Hz in stereo float is
    // 4800 frames or 38400 bytes. The size has to be set before the sink starts to take effect.
    m_sink->setBufferSize(qsizetype(m_format.bytesForDuration(qint64(kBufferSeconds * 1e6))));
    m_device = m_sink->start();
    if (!m_device || m_sink->error() != QAudio::NoError) {
        qWarning("The audio device cannot be opened (error %d)", int(m_sink->error()));
        m_sink.reset();
        m_device = nullptr;
        return false;
    }
    return true;
}

void DeviceSoundOutput::stop()
{
    if (m_sink) m_sink->stop();
    m_sink.reset();
    // The device belonged to the sink and went with it, so the pointer must not outlive it.
    m_device = nullptr;
}

qint64 DeviceSoundOutput::framesFree()
{
    if (!m_sink || !m_bytesPerFrame) return 0;
    return m_sink->bytesFree() / m_bytesPerFrame;
}

qint64 DeviceSoundOutput::framesQueued()
{
    if (!m_sink || !m_bytesPerFrame) return 0;
    return std::max<qint64>(0, m_sink->bufferSize() - m_sink->bytesFree()) / m_bytesPerFrame;
}

void DeviceSoundOutput::write(const float *samples, qint64 frames)
{
    if (!m_device || frames <= 0) return;
    const qint64 count = frames * m_format.channelCount();
    if (m_format.sampleFormat() == QAudioFormat::Float) {
        m_device->write(reinterpret_cast<const char *>(samples), count * qint64(sizeof(float)));
        return;
    }
    // Clamping comes before scaling so that a sample beyond full scale cannot overflow 16 bits:
    // 1.5 becomes 32767, and -0.5 becomes -16384 after rounding.
    m_converted.resize(size_t(count));
    for (qint64 i = 0; i < count; ++i)
        m_converted[size_t(i)] = qint16(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
    m_device->write(reinterpret_cast<const char *>(m_converted.data()), count * qint64(sizeof(qint16)));
}
