// Reading a movie's header (what the source kinds do on the main thread)
// against decoding frames (what runs in the background). The movie is made
// once with the ffmpeg tool in a temporary folder.

#include "platform/media/MediaFile.h"
#include "platform/media/MediaProbe.h"
#include "platform/media/VideoFrameReader.h"

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace platform::media;

namespace {

const QString &sampleMovie()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString movie = folder.path() + QStringLiteral("/clip.mp4");
        QProcess::execute(QStringLiteral("ffmpeg"),
                          {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                           QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QStringLiteral("testsrc2=size=1280x720:rate=30:duration=10"), QStringLiteral("-f"),
                           QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=duration=10"),
                           QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                           QStringLiteral("veryfast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                           QStringLiteral("-c:a"), QStringLiteral("aac"), movie});
        return movie;
    }();
    return path;
}

void BM_ProbeHeader(benchmark::State &state)
{
    const QString &path = sampleMovie();
    for (auto _ : state) {
        auto info = MediaProbe::probe(path);
        if (!info) state.SkipWithError("probe failed");
        benchmark::DoNotOptimize(info->duration);
    }
}
BENCHMARK(BM_ProbeHeader)->Unit(benchmark::kMillisecond);

void BM_FirstFrameThumbnail(benchmark::State &state)
{
    const QString &path = sampleMovie();
    for (auto _ : state) {
        auto image = VideoFrameReader::imageAt(path, 0, QSize(400, 400));
        if (!image) state.SkipWithError("no frame");
        benchmark::DoNotOptimize(image->constBits());
    }
}
BENCHMARK(BM_FirstFrameThumbnail)->Unit(benchmark::kMillisecond);

// Decoding every frame of the 10 s clip at 30 a second and scaling every
// third to 60 x 60 (a strip at 8 a second without its pauses).
void BM_DecodeStrip(benchmark::State &state)
{
    const QString &path = sampleMovie();
    for (auto _ : state) {
        auto opened = MediaFile::open(path);
        auto reader = VideoFrameReader::create(opened.take());
        if (!reader) state.SkipWithError("no reader");
        long long index = 0;
        while ((*reader)->decodeNext()) {
            if (index++ % 3 == 0) benchmark::DoNotOptimize((*reader)->frameImage(QSize(60, 60)).constBits());
        }
    }
}
BENCHMARK(BM_DecodeStrip)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
