#pragma once
// The voice recorder. Set-up opens the chosen capture device in the
// recording format (16-bit mono PCM at 44,100 Hz) and keeps reading from
// it: from then on the session runs, and the level of the last 0.1 s is
// known. A recording writes what the device delivers from the next buffer
// on into a new WAVE file in the temporary folder ("<UUID>.wav"); stopping
// finishes the file and hands it to the recording's callback on a later
// turn of the main loop. A device lost while recording ends the recording
// the same way, with what was recorded; a write failure ends it with the
// error (the file stays); a recording without a sample removes its file
// and hands an empty URL. `isRecording` holds from the start until the
// callback has returned. Main thread.

#include "app/library/record/AudioCaptureBackend.h"
#include "app/library/record/PeakLevelWindow.h"
#include "app/library/record/WaveFileWriter.h"
#include "platform/foundation/Error.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QUrl>

#include <functional>
#include <memory>


class OVAudioRecorder : public QObject {
    Q_OBJECT

public:
    using SessionHandler = std::function<void(bool running)>;
    using RecordingHandler = std::function<void(const QUrl &file, const platform::Error &error)>;

    static const QString kErrorDomain; // "OVAudioRecorder"
    enum ErrorCode { NotRunning = 1, AlreadyRecording = 2 };

    // Without a backend the recorder reads through Qt Multimedia, made on
    // first use (so a recorder that is only asked whether it records opens
    // nothing).
    explicit OVAudioRecorder(std::unique_ptr<AudioCaptureBackend> backend = nullptr, QObject *parent = nullptr);
    ~OVAudioRecorder() override;

    // The program's recorder, owned by the application object.
    static OVAudioRecorder &recorder();
    // The program's capture devices in the system's order.
    static QList<AudioCaptureDevice> audioDevices();
    // This recorder's capture devices.
    QList<AudioCaptureDevice> devices();

    // Sets the session up on `device`: false (also to the callback) without
    // a device, while recording, or when the device cannot be opened.
    bool startSessionWithAudio(const AudioCaptureDevice &device, SessionHandler complention = nullptr);
    // The same, for a device the user picked instead of the first.
    bool exchangeSessionWithAudio(const AudioCaptureDevice &device, SessionHandler complention = nullptr);
    // Closes the device; not while recording.
    void closeSession();

    // Starts a new recording; a null error once it runs. Without a running
    // session, or while recording, nothing starts (NotRunning,
    // AlreadyRecording); a file that cannot be made gives its error.
    platform::Error startRecordScreenWithComplention(RecordingHandler complention);
    // Finishes the file; the callback follows on a later turn.
    void stopRecording();

    bool isRecording() const { return m_recording; }
    // For the workspace's tests, which need a recording without a device.
    void setRecording(bool recording) { m_recording = recording; }
    bool isRunning() const { return m_running; }
    const AudioCaptureDevice &sessionDevice() const { return m_sessionDevice; }
    // The dBFS of the peak of the last 0.1 s; a mono capture gives channel
    // 1 the level of channel 0. Other channels, and no session, give
    // PeakLevelWindow::kSilence.
    float peakPowerForChannel(int channel) const;

    // The file being recorded, or empty, and the samples written into it.
    QString recordingPath() const { return m_writer.isOpen() ? m_writer.path() : QString(); }
    qint64 recordedSamples() const { return m_writer.isOpen() ? m_writer.sampleCount() : 0; }

signals:
    // The session stopped (its device failed or went away).
    void sessionInterrupted();

private:
    AudioCaptureBackend &backend();
    void takeSamples(const QByteArray &samples);
    void captureFailed();
    void finishRecording(const platform::Error &cause);

    std::unique_ptr<AudioCaptureBackend> m_backend;
    AudioCaptureDevice m_sessionDevice;
    SessionHandler m_sessionHander;
    RecordingHandler m_hander;
    WaveFileWriter m_writer;
    PeakLevelWindow m_levels;
    bool m_running = false;
    bool m_recording = false;
    bool m_finishing = false;
};
