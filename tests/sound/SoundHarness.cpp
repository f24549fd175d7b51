/*
 * Runs a sound engine by hand and measures what comes out of it. Each step moves a shared clock
 * and then pumps the engine, which writes into a capturing null output; received() cuts a stretch
 * of the first channel out of that capture. The measuring functions take such a stretch and give
 * its frequency, loudness or first audible sample. The test sounds come from ffmpeg and stay in a
 * scratch folder, so a later request finds the finished file.
 */
#include "tests/sound/SoundHarness.h"

#include "tests/media/support/MediaSamples.h"

#include <QtCore/QFile>

#include <cmath>

namespace quiblet::test {

NullSoundOutput::Clock ManualClock::clock() const
{
    // The lambda holds its own share of the time value, so an output can go on reading the clock
    // after the ManualClock is gone.
    return [now = m_now] { return now->load(); };
}

void ManualClock::advance(double seconds)
{
    // Load and store are two separate steps: other threads may read the time meanwhile, but just
    // one may advance it.
    m_now->store(m_now->load() + seconds);
}

SoundHarness::SoundHarness()
{
    auto output = std::make_unique<NullSoundOutput>(m_clock.clock());
    output->setCapture(true);
    // Taken before the move empties `output`; from then on the engine owns the object and this
    // pointer merely looks at it.
    m_output = output.get();
    m_engine = std::make_unique<SoundEngine>(std::move(output), SoundEngine::Pumping::Manual,
                                             SoundEngine::Format{kRate, kChannels});
}

void SoundHarness::run(double seconds)
{
    // Fill the output before the clock moves, as a device is filled
    // before it starts; then the output never runs dry.
    m_engine->pump();
    // Rounds because the quotient may land just below a whole number, and cutting it off would
    // lose a step.
    const int steps = int(std::lround(seconds / kStep));
    for (int i = 0; i < steps; ++i)
        jump(kStep);
}

void SoundHarness::jump(double seconds)
{
    m_clock.advance(seconds);
    m_engine->pump();
}

std::vector<float> SoundHarness::received(double from, double to) const
{
    const std::vector<float> all = m_output->captured();
    const qsizetype frames = qsizetype(all.size()) / kChannels;
    // Both ends are limited to what was captured, so a range beyond it gives fewer samples or
    // none.
    const qsizetype begin = std::min(frames, qsizetype(std::lround(from * kRate)));
    const qsizetype end = to < 0 ? frames : std::min(frames, qsizetype(std::lround(to * kRate)));
    std::vector<float> channel;
    for (qsizetype i = begin; i < end; ++i)
        channel.push_back(all[size_t(i * kChannels)]);
    return channel;
}

double zeroCrossingFrequency(const std::vector<float> &samples, int rate)
{
    double first = -1;
    double last = -1;
    int count = 0;
    for (size_t i = 1; i < samples.size(); ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            // Places the crossing between the two samples: from -0.1 to 0.3 it lies 0.1 / 0.4 =
            // 0.25 after the first. The condition above keeps the divisor positive.
            const double at = double(i - 1) + double(-samples[i - 1]) / double(samples[i] - samples[i - 1]);
            if (first < 0) first = at;
            last = at;
            ++count;
        }
    }
    if (count < 2 || last <= first) return 0;
    // The crossings enclose one period fewer than their count: 441 crossings over 48000 samples at
    // 48 kHz make 440 Hz.
    return double(count - 1) * rate / (last - first);
}

double rms(const std::vector<float> &samples)
{
    if (samples.empty()) return 0;
    double sum = 0;
    for (const float s : samples)
        sum += double(s) * double(s);
    return std::sqrt(sum / double(samples.size()));
}

qsizetype firstSound(const std::vector<float> &samples, float threshold)
{
    for (size_t i = 0; i < samples.size(); ++i) {
        if (std::fabs(samples[i]) > threshold) return qsizetype(i);
    }
    return -1;
}

namespace {

QString made(const QString &name, const QStringList &arguments)
{
    const QString path = MediaSamples::folder() + QLatin1Char('/') + name;
    if (QFile::exists(path)) return path;
    if (!MediaSamples::ffmpeg(arguments + QStringList{path})) return {};
    return path;
}

} // namespace

double SoundSamples::steppedFrequency(int second)
{
    // Must agree with the expression in steppedTone(); second 3 gives 480 Hz in both.
    return 300.0 + 60.0 * second;
}

QString SoundSamples::steppedTone()
{
    return made(QStringLiteral("stepped.m4a"),
                {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                 QStringLiteral("aevalsrc=0.5*sin(2*PI*(300+60*floor(t))*t):s=44100:d=10"), QStringLiteral("-c:a"),
                 QStringLiteral("aac")});
}

QString SoundSamples::onsetTone()
{
    return made(QStringLiteral("onset.wav"),
                {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                 QStringLiteral("aevalsrc=if(gte(t\\,2)\\,0.5*sin(2*PI*440*t)\\,0):s=48000:d=4"),
                 QStringLiteral("-c:a"), QStringLiteral("pcm_s16le")});
}

QString SoundSamples::videoWithTone()
{
    VideoRecipe recipe;
    recipe.seconds = 3.0;
    recipe.size = QSize(64, 48);
    return MediaSamples::video(recipe);
}

QString SoundSamples::silentVideo()
{
    VideoRecipe recipe;
    recipe.size = QSize(64, 48);
    recipe.withAudio = false;
    return MediaSamples::video(recipe);
}

} // namespace quiblet::test
