/*
 * Carries microphone data from Qt's audio source to the recorder: open() finds the device by id
 * and starts a source that writes into a CaptureSink, which re-emits each non-empty write as
 * samplesRead. A stop with an error or the device's disappearance goes through fail(), which
 * closes and then reports. The existence of m_source is the mark of an open capture.
 */
#include "app/library/record/QtAudioCaptureBackend.h"

#include "app/library/record/WaveFileWriter.h"

#include <QtCore/QIODevice>
#include <QtMultimedia/QAudioSource>
#include <QtMultimedia/QMediaDevices>

// Receives what the audio source writes and hands it on as one signal per
// write.
class CaptureSink : public QIODevice {
public:
    explicit CaptureSink(QtAudioCaptureBackend *backend) : m_backend(backend) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 length) override
    {
        // QByteArray copies the bytes, so receivers may keep them after the source reuses its
        // buffer.
        if (length > 0) emit m_backend->samplesRead(QByteArray(data, qsizetype(length)));
        return length;
    }

private:
    QtAudioCaptureBackend *m_backend;
};

namespace {

QAudioFormat recordingFormat()
{
    QAudioFormat format;
    format.setSampleRate(WaveFileWriter::kSampleRate);
    format.setChannelCount(WaveFileWriter::kChannels);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

} // namespace

QtAudioCaptureBackend::QtAudioCaptureBackend(QObject *parent) : AudioCaptureBackend(parent) {}

QtAudioCaptureBackend::~QtAudioCaptureBackend()
{
    close();
}

QList<AudioCaptureDevice> QtAudioCaptureBackend::devices()
{
    QList<AudioCaptureDevice> list;
    for (const QAudioDevice &device : QMediaDevices::audioInputs()) list.append({device.id(), device.description()});
    return list;
}

bool QtAudioCaptureBackend::open(const AudioCaptureDevice &device)
{
    close();
    QAudioDevice chosen;
    for (const QAudioDevice &input : QMediaDevices::audioInputs())
        if (input.id() == device.id) chosen = input;
    // The former capture is closed by now, so an unknown id leaves nothing open.
    if (chosen.isNull()) return false;
    m_device = chosen;
    m_source = std::make_unique<QAudioSource>(chosen, recordingFormat());
    m_sink = std::make_unique<CaptureSink>(this);
    connect(m_source.get(), &QAudioSource::stateChanged, this, [this](QAudio::State state) {
        if (m_source && state == QAudio::StoppedState && m_source->error() != QAudio::NoError)
            fail(QStringLiteral("the capture stopped with error %1").arg(int(m_source->error())));
    });
    m_source->start(m_sink.get());
    // start() returns nothing here; a failure shows only in error().
    if (m_source->error() != QAudio::NoError) {
        close();
        return false;
    }
    // Made once and kept across close(); checkDevicePresent() ignores changes while no source
    // exists.
    if (!m_mediaDevices) {
        m_mediaDevices = new QMediaDevices(this);
        connect(m_mediaDevices, &QMediaDevices::audioInputsChanged, this, &QtAudioCaptureBackend::checkDevicePresent);
    }
    return true;
}

void QtAudioCaptureBackend::close()
{
    if (m_source) {
        // Disconnected first, so the state change from stop() does not come back through the
        // handler set in open().
        m_source->disconnect(this);
        m_source->stop();
    }
    // The source holds a plain pointer to the sink and must go first.
    m_source.reset();
    m_sink.reset();
    m_device = QAudioDevice();
}

void QtAudioCaptureBackend::fail(const QString &reason)
{
    close();
    emit captureFailed(reason);
}

void QtAudioCaptureBackend::checkDevicePresent()
{
    if (!m_source) return;
    // The signal comes for a change to any input, so only the loss of the open device counts.
    for (const QAudioDevice &input : QMediaDevices::audioInputs())
        if (input.id() == m_device.id()) return;
    fail(QStringLiteral("the device was removed"));
}
