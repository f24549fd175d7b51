#pragma once
// A capture backend for tests: its devices are what the test lists, and an
// open device delivers a 440 Hz tone (half of full scale) only when the
// test feeds it, in 0.1 s buffers, so the test sets the pace.

#include "app/library/record/AudioCaptureBackend.h"

namespace quiblet::test {

class ToneCaptureBackend : public AudioCaptureBackend {
public:
    static constexpr int kBufferSamples = 4410;
    static constexpr double kAmplitude = 0.5;

    explicit ToneCaptureBackend(QList<AudioCaptureDevice> devices = {{"tone-1", "Tone Microphone"}});

    QList<AudioCaptureDevice> devices() override { return m_devices; }
    bool open(const AudioCaptureDevice &device) override;
    void close() override { m_open = {}; }
    bool isOpen() const override { return !m_open.isNull(); }

    // Delivers `buffers` buffers of the tone from the open device.
    void feed(int buffers);
    // The open device goes away.
    void lose();

    const AudioCaptureDevice &openDevice() const { return m_open; }

private:
    QList<AudioCaptureDevice> m_devices;
    AudioCaptureDevice m_open;
    qint64 m_sample = 0;
};

} // namespace quiblet::test
