#pragma once
// The sound engine on a null output with a clock the test moves: what the
// output received is exactly what a device would have played, with no
// device and no waiting. Also the test sounds (made with ffmpeg) and the
// measurements taken of what the output received.

#include "app/sound/NullSoundOutput.h"
#include "app/sound/SoundEngine.h"

#include <QtCore/QString>

#include <atomic>
#include <memory>
#include <vector>

namespace quiblet::test {

// A clock that moves only when told (seconds).
class ManualClock {
public:
    NullSoundOutput::Clock clock() const;
    void advance(double seconds);

private:
    std::shared_ptr<std::atomic<double>> m_now = std::make_shared<std::atomic<double>>(0.0);
};

class SoundHarness {
public:
    static constexpr int kRate = 48000;
    static constexpr int kChannels = 2;
    static constexpr double kStep = 0.01;

    SoundHarness();

    SoundEngine &engine() { return *m_engine; }
    // Pumps, then moves the clock by `seconds` in steps of 10 ms, pumping
    // after each.
    void run(double seconds);
    // Moves the clock by `seconds` at once, then pumps.
    void jump(double seconds);
    // The first channel of what the output received from `from` to `to`
    // seconds of the stream (to the end for a negative `to`).
    std::vector<float> received(double from = 0, double to = -1) const;

private:
    ManualClock m_clock;
    NullSoundOutput *m_output = nullptr;
    std::unique_ptr<SoundEngine> m_engine;
};

// The frequency of a tone from its upward zero crossings (interpolated
// between samples); 0 with fewer than two crossings.
double zeroCrossingFrequency(const std::vector<float> &samples, int rate);
// The root mean square of the samples.
double rms(const std::vector<float> &samples);
// The index of the first sample whose magnitude exceeds `threshold`, or -1.
qsizetype firstSound(const std::vector<float> &samples, float threshold = 0.01f);

// Test sounds in the process's scratch folder, made once.
class SoundSamples {
public:
    // 10 s of mono AAC at 44.1 kHz; second k (0-9) is a tone of
    // steppedFrequency(k), so a frequency tells the media second.
    static QString steppedTone();
    static double steppedFrequency(int second);
    // 4 s of mono 16-bit WAV at 48 kHz: silence to 2 s, then 440 Hz.
    static QString onsetTone();
    // 3 s of video with a 440 Hz tone (48 kHz AAC).
    static QString videoWithTone();
    // 2 s of video without sound.
    static QString silentVideo();
};

} // namespace quiblet::test
