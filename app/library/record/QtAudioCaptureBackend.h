#pragma once
// The capture backend over Qt Multimedia: the devices of
// QMediaDevices::audioInputs() and a QAudioSource that writes into a small
// device of ours (Qt 6.4 wrote nothing into a QBuffer). The device's
// removal from the input list or a source stopping with an error fails the
// capture. Main thread.

#include "app/library/record/AudioCaptureBackend.h"

#include <QtMultimedia/QAudioDevice>

#include <memory>

class QAudioSource;
class QMediaDevices;
class CaptureSink;

class QtAudioCaptureBackend : public AudioCaptureBackend {
    Q_OBJECT

public:
    explicit QtAudioCaptureBackend(QObject *parent = nullptr);
    ~QtAudioCaptureBackend() override;

    QList<AudioCaptureDevice> devices() override;
    bool open(const AudioCaptureDevice &device) override;
    void close() override;
    bool isOpen() const override { return m_source != nullptr; }

private:
    void fail(const QString &reason);
    void checkDevicePresent();

    QMediaDevices *m_mediaDevices = nullptr;
    QAudioDevice m_device;
    std::unique_ptr<QAudioSource> m_source;
    std::unique_ptr<CaptureSink> m_sink;
};
