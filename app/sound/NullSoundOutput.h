#pragma once
// An output without a device: it "plays" the frames written to it at the
// pace of a clock, so the sound engine runs the same in tests and on
// machines without sound. The clock is injected (seconds, any origin);
// the default is the monotonic clock. Like a device it holds a short
// buffer: what is written beyond it waits, and when nothing is queued the
// clock's time passes unplayed. It can keep a copy of everything written
// (captured()), so tests see exactly what a device would have played.

#include "app/sound/SoundOutput.h"

#include <functional>
#include <mutex>
#include <vector>

class NullSoundOutput : public SoundOutput {
public:
    using Clock = std::function<double()>;

    explicit NullSoundOutput(Clock clock = steadyClock(), double bufferSeconds = 0.05);

    bool start(int sampleRate, int channels) override;
    void stop() override {}
    qint64 framesFree() override;
    qint64 framesQueued() override;
    void write(const float *samples, qint64 frames) override;

    // Keeps a copy of every frame written from now on.
    void setCapture(bool capture);
    // The frames written while capturing (interleaved); any thread.
    std::vector<float> captured() const;

    // Seconds of a monotonic clock.
    static Clock steadyClock();

private:
    // Plays what the clock's progress since the last look allows.
    void advance();

    Clock m_clock;
    double m_bufferSeconds;
    int m_sampleRate = 0;
    int m_channels = 0;
    qint64 m_bufferFrames = 0;
    qint64 m_written = 0;
    qint64 m_played = 0;
    qint64 m_clockFrames = 0;
    double m_origin = 0;
    mutable std::mutex m_captureMutex;
    bool m_capture = false;
    std::vector<float> m_captured;
};
