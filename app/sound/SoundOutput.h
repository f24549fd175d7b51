#pragma once
// Where the sound engine's mix goes: the audio device or a null output.
// Frames are interleaved 32-bit floats at the rate and channel count given
// to start(). Every call comes from the engine's pumping thread (the one
// that called start()).

#include <QtCore/QtGlobal>

class SoundOutput {
public:
    virtual ~SoundOutput() = default;

    // Opens the output; false when it cannot play (the engine then falls
    // back to a null output).
    virtual bool start(int sampleRate, int channels) = 0;
    virtual void stop() = 0;
    // How many frames write() takes now without blocking.
    virtual qint64 framesFree() = 0;
    // Frames written but not played yet.
    virtual qint64 framesQueued() = 0;
    // Queues `frames` frames (at most framesFree()).
    virtual void write(const float *samples, qint64 frames) = 0;
};
