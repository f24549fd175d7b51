/*
 * Turns the buffers of one capture backend into a level reading and, while a recording runs, into
 * a WAVE file. Each buffer enters through takeSamples(), which feeds the level window first and
 * the writer second. Three flags steer it: m_running for the open session, m_recording from the
 * start until the callback has returned, and m_finishing from the end of writing until then. A
 * stop, a lost device and a failed write meet in finishRecording(), which defers the callback.
 */
#include "app/library/record/OVAudioRecorder.h"

#include "app/library/record/AudioCaptureBackend.h"
#include "app/library/record/QtAudioCaptureBackend.h"
#include "platform/foundation/Uuid.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTimer>

const QString OVAudioRecorder::kErrorDomain = QStringLiteral("OVAudioRecorder");

namespace {

constexpr auto kWaveExtension = ".wav";

platform::Error recorderError(OVAudioRecorder::ErrorCode code, const QString &message)
{
    return platform::Error{OVAudioRecorder::kErrorDomain, int(code), {{QStringLiteral("message"), message}}};
}

} // namespace

OVAudioRecorder::OVAudioRecorder(std::unique_ptr<AudioCaptureBackend> backend, QObject *parent)
    : QObject(parent), m_backend(std::move(backend))
{
    if (m_backend) {
        // Only this recorder's backend feeds it.
        connect(m_backend.get(), &AudioCaptureBackend::samplesRead, this, &OVAudioRecorder::takeSamples);
        connect(m_backend.get(), &AudioCaptureBackend::captureFailed, this, &OVAudioRecorder::captureFailed);
    }
}

OVAudioRecorder::~OVAudioRecorder()
{
    // Members are destroyed in reverse order, so the writer and the level window go before the
    // backend; a signal from a closing backend must not reach takeSamples() by then.
    if (m_backend) m_backend->disconnect(this);
    m_writer.abandon();
}

OVAudioRecorder &OVAudioRecorder::recorder()
{
    // Owned by the application, so the capture device closes before Qt
    // Multimedia goes down at exit.
    static OVAudioRecorder *made = new OVAudioRecorder(nullptr, QCoreApplication::instance());
    return *made;
}

QList<AudioCaptureDevice> OVAudioRecorder::audioDevices()
{
    return recorder().devices();
}

AudioCaptureBackend &OVAudioRecorder::backend()
{
    if (!m_backend) {
        m_backend = std::make_unique<QtAudioCaptureBackend>();
        connect(m_backend.get(), &AudioCaptureBackend::samplesRead, this, &OVAudioRecorder::takeSamples);
        connect(m_backend.get(), &AudioCaptureBackend::captureFailed, this, &OVAudioRecorder::captureFailed);
    }
    return *m_backend;
}

QList<AudioCaptureDevice> OVAudioRecorder::devices()
{
    return backend().devices();
}

bool OVAudioRecorder::startSessionWithAudio(const AudioCaptureDevice &device, SessionHandler complention)
{
    // A refusal answers only the handler just passed: the running session, its device and the
    // stored handler stay as they were.
    if (device.isNull() || m_recording) {
        if (complention) complention(false);
        return false;
    }
    m_sessionHander = std::move(complention);
    m_levels.clear();
    m_running = backend().open(device);
    m_sessionDevice = m_running ? device : AudioCaptureDevice();
    if (m_sessionHander) m_sessionHander(m_running);
    return m_running;
}

bool OVAudioRecorder::exchangeSessionWithAudio(const AudioCaptureDevice &device, SessionHandler complention)
{
    return startSessionWithAudio(device, std::move(complention));
}

void OVAudioRecorder::closeSession()
{
    // A recording counts until its callback has returned, so a close between stop and callback is
    // ignored too.
    if (m_recording || !m_backend) return;
    m_backend->close();
    m_running = false;
    m_sessionDevice = {};
    m_levels.clear();
}

platform::Error OVAudioRecorder::startRecordScreenWithComplention(RecordingHandler complention)
{
    if (!m_running) return recorderError(NotRunning, QStringLiteral("no capture session runs"));
    if (m_recording) return recorderError(AlreadyRecording, QStringLiteral("a recording runs"));
    const QString folder = QDir::tempPath();
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(platform::uuidString() + QLatin1String(kWaveExtension));
    QFile::remove(path);
    // The handler is stored only once the file is open, so a failed start leaves the recorder idle
    // and answers through the return value alone.
    if (const platform::Error error = m_writer.open(path); !error.isNull()) return error;
    m_hander = std::move(complention);
    m_recording = true;
    return {};
}

void OVAudioRecorder::stopRecording()
{
    if (!m_recording || m_finishing) return;
    finishRecording({});
}

float OVAudioRecorder::peakPowerForChannel(int channel) const
{
    if (!m_running || channel < 0 || channel > 1) return PeakLevelWindow::kSilence;
    return m_levels.peakDecibels();
}

void OVAudioRecorder::takeSamples(const QByteArray &samples)
{
    if (!m_running) return;
    m_levels.add(samples);
    // The level above is kept without a recording too. The isOpen() test covers
    // setRecording(true), which sets the flag without opening a file.
    if (!m_recording || m_finishing || !m_writer.isOpen()) return;
    if (const platform::Error error = m_writer.write(samples); !error.isNull()) finishRecording(error);
}

void OVAudioRecorder::captureFailed()
{
    // During a recording, finishRecording() defers its callback, so listeners of
    // sessionInterrupted() run before it and still find isRecording() true.
    m_running = false;
    m_sessionDevice = {};
    m_levels.clear();
    // What was recorded until the device went is kept.
    if (m_recording && !m_finishing) finishRecording({});
    emit sessionInterrupted();
}

void OVAudioRecorder::finishRecording(const platform::Error &cause)
{
    m_finishing = true;
    platform::Error error = cause;
    const QString path = m_writer.path();
    const qint64 samples = m_writer.sampleCount();
    if (m_writer.isOpen()) {
        const platform::Error finished = m_writer.finish();
        // An earlier write error outranks one from finishing the file.
        if (error.isNull()) error = finished;
    }
    QUrl file = QUrl::fromLocalFile(path);
    if (error.isNull() && samples == 0) {
        QFile::remove(path);
        file = QUrl();
    }
    // Runs on a later turn, and not at all once the recorder is destroyed. The flags fall after
    // the handler returns, so a start from inside it gets AlreadyRecording.
    QTimer::singleShot(0, this, [this, file, error] {
        RecordingHandler handler = std::move(m_hander);
        m_hander = nullptr;
        if (handler) handler(file, error);
        m_recording = false;
        m_finishing = false;
    });
}
