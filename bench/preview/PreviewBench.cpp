// The preview's costs: one clip walk per tick, decoding clip sound through
// the tempo filter, and mixing several voices into the output. The sound
// is made once with the ffmpeg tool in a temporary folder; "x realtime" is
// seconds of sound made per second of processor time.
//
// Frame figures: a 1080p30 clip decoded forward on one thread (the target
// is 90 frames a second, three times real time), played backwards and
// sought at random, and one track view's tick at 960 x 540 (seek, draw and
// compose, under Xvfb on llvmpipe).

#include "app/render/TrackWalk.h"
#include "app/sound/AudioItem.h"
#include "app/sound/NullSoundOutput.h"
#include "app/sound/SoundEngine.h"
#include "bench/preview/BenchApplication.h"
#include "bench/preview/TrackTick.h"
#include "platform/media/AudioPlaybackDecoder.h"
#include "platform/media/VideoFrameSeeker.h"

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

using platform::media::AudioPlaybackDecoder;
using platform::media::VideoFrameSeeker;

constexpr double kSoundSeconds = 20;

const QString &sampleSound()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString sound = folder.path() + QStringLiteral("/sound.m4a");
        QProcess::execute(QStringLiteral("ffmpeg"),
                          {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                           QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(kSoundSeconds),
                           QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-c:a"), QStringLiteral("aac"),
                           sound});
        return sound;
    }();
    return path;
}

// --- Frame side ----------------------------------------------------------

// One tick's walk over a long track, the playhead in a blend.
void BM_TrackWalk(benchmark::State &state)
{
    std::vector<TrackWalkClip> clips;
    const int count = int(state.range(0));
    for (int i = 0; i < count; ++i)
        clips.push_back(TrackWalkClip{i * 3.0, 4.0, 1.0f, 3, 1.0f, 3});
    const double x = (count / 2) * 3.0 + 3.5;
    for (auto _ : state)
        benchmark::DoNotOptimize(TrackWalk::walk(std::span<const TrackWalkClip>(clips), x));
}
BENCHMARK(BM_TrackWalk)->Arg(10)->Arg(1000);

// Shows the movie's frames at the times `nextTime` gives, each turned into
// the picture the GPU takes; one decoding thread.
template <typename NextTime>
void showFrames(benchmark::State &state, NextTime nextTime)
{
    auto seeker = VideoFrameSeeker::open(sampleMovie(), 1);
    if (!seeker) {
        state.SkipWithError("the movie cannot be opened");
        return;
    }
    for (auto _ : state) {
        seeker.value()->moveTo(nextTime());
        benchmark::DoNotOptimize(seeker.value()->image());
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Frames one after another, as a clip plays.
void BM_ForwardDecode1080p(benchmark::State &state)
{
    int index = 0;
    showFrames(state, [&] { return double(index++ % kMovieFrames) / kMovieFps; });
}
BENCHMARK(BM_ForwardDecode1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

// A reversed clip: every frame lies behind the one before, so each is a
// seek to its key frame and a decode up to it.
void BM_ReversedPlayback1080p(benchmark::State &state)
{
    int index = 0;
    showFrames(state, [&] { return double(kMovieFrames - 1 - index++ % kMovieFrames) / kMovieFps; });
}
BENCHMARK(BM_ReversedPlayback1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

// A playhead dragged anywhere: times drawn at random over the movie.
void BM_RandomSeek1080p(benchmark::State &state)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> time(0.0, kMovieSeconds);
    showFrames(state, [&] { return time(random); });
}
BENCHMARK(BM_RandomSeek1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

// One tick of a track view at 960 x 540 during playback: the walk, the
// seek of the shown clip's player, its frame drawn into the output view
// and the report that the frame is drawn. Needs a display (Xvfb).
void BM_TrackTick960(benchmark::State &state)
{
    TrackTick track;
    for (auto _ : state) track.tick();
    state.counters["ticks/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TrackTick960)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- Sound side ----------------------------------------------------------

// Decoding, converting to 48 kHz stereo float and changing the tempo: the
// whole sound at tempo range(0) / 100.
void BM_DecodeAtTempo(benchmark::State &state)
{
    const double tempo = double(state.range(0)) / 100;
    const AudioPlaybackDecoder::Format format{48000, 2};
    const QString &sound = sampleSound();
    std::vector<float> buffer(4096 * 2);
    qint64 frames = 0;
    for (auto _ : state) {
        auto decoder = AudioPlaybackDecoder::open(sound, 0, tempo, format);
        if (!decoder) {
            state.SkipWithError("no sound to decode");
            return;
        }
        while (const qint64 got = (*decoder)->read(buffer.data(), 4096))
            frames += got;
    }
    state.counters["x realtime"] =
        benchmark::Counter(double(frames) / format.sampleRate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeAtTempo)->Arg(100)->Arg(200)->Arg(50)->Arg(400)->Unit(benchmark::kMillisecond);

// One second of output with range(0) sounds playing at once.
void BM_MixVoices(benchmark::State &state)
{
    const QString &sound = sampleSound();
    auto now = std::make_shared<double>(0.0);
    SoundEngine engine(std::make_unique<NullSoundOutput>([now] { return *now; }, 1.0), SoundEngine::Pumping::Manual);
    qint64 frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::unique_ptr<AudioItem>> items;
        for (int i = 0; i < state.range(0); ++i) {
            items.push_back(AudioItem::initWithFilePath(sound, &engine));
            items.back()->audioPlayWithTime(i * 0.5);
        }
        state.ResumeTiming();
        const qint64 before = engine.framesWritten();
        *now += 1.0;
        engine.pump();
        frames += engine.framesWritten() - before;
    }
    state.counters["x realtime"] = benchmark::Counter(double(frames) / engine.format().sampleRate,
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MixVoices)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
