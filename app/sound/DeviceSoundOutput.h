#pragma once
// The audio device as the sound engine's output: a QAudioSink on the
// default output device in push mode, holding about 0.1 s. The device
// takes 32-bit float frames, or 16-bit ones converted here when it has no
// float format. Made, used and destroyed on the engine's pumping thread.

#include "app/sound/SoundOutput.h"

#include <QtMultimedia/QAudioFormat>

#include <memory>
#include <vector>

class QAudioSink;
class QIODevice;

class DeviceSoundOutput : public SoundOutput {
public:
    DeviceSoundOutput();
    ~DeviceSoundOutput() override;

    bool start(int sampleRate, int channels) override;
    void stop() override;
    qint64 framesFree() override;
    qint64 framesQueued() override;
    void write(const float *samples, qint64 frames) override;

    // Whether the system has an output device at all.
    static bool hasDevice();

private:
    std::unique_ptr<QAudioSink> m_sink;
    QIODevice *m_device = nullptr;
    QAudioFormat m_format;
    qint64 m_bytesPerFrame = 0;
    std::vector<qint16> m_converted;
};
