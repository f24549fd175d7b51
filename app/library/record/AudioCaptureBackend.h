#pragma once
// Where the voice recorder's sound comes from: the list of capture devices
// and one open device delivering 16-bit mono samples at 44,100 Hz
// (`samplesRead`) until it is closed or fails (`captureFailed`: the device
// went away or stopped with an error; the backend is closed then). The
// program uses QtAudioCaptureBackend; tests give the recorder one of
// their own. Main thread.

#include "app/library/record/AudioCaptureDevice.h"

#include <QtCore/QList>
#include <QtCore/QObject>

class AudioCaptureBackend : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The capture devices in the system's order.
    virtual QList<AudioCaptureDevice> devices() = 0;
    // Closes any open device, then opens `device` in the recording format
    // and starts reading; false when it cannot be opened.
    virtual bool open(const AudioCaptureDevice &device) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

signals:
    void samplesRead(const QByteArray &samples);
    void captureFailed(const QString &reason);
};
