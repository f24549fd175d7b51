// The export road at 1080p30: two clips made with ffmpeg (half of the
// project each) read by their export frame decoders, passed through a CPU
// filter that changes nothing (the look pipeline's place) and written by
// the movie writer (x264 medium, crf 23). Beside it, ffmpeg doing the same
// work with one filter graph (decode, concatenate, to BGRA and back, x264
// medium crf 23), and libx264 encoding the same frames from raw 4:2:0 (the
// limit: ffmpeg reading raw frames from a file in the page cache).
//
// QUIBLET_EXPORT_BENCH_SECONDS sets the project's length (20 s by default).

#include "app/model/sources/OVSourceParameter.h"
#include "app/model/sources/OVVideoSource.h"
#include "app/render/SourceDecoder.h"
#include "app/render/SourceFrameFilter.h"
#include "app/render/VideoManager.h"
#include "platform/foundation/HeapTuning.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kFps = 30;
const QString kSize = QStringLiteral("1920x1080");

int projectSeconds()
{
    const int seconds = qEnvironmentVariableIntValue("QUIBLET_EXPORT_BENCH_SECONDS");
    return seconds > 0 ? seconds : 20;
}

double clipSeconds()
{
    return projectSeconds() / 2.0;
}

bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool ffmpeg(const QStringList &arguments)
{
    return run(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} + arguments);
}

struct Material {
    QTemporaryDir folder;
    QString first;
    QString second;
    QString raw; // the project's frames as raw 4:2:0
    bool ok = false;
};

const Material &material()
{
    static Material made = [] {
        Material m;
        m.first = m.folder.path() + QStringLiteral("/first.mp4");
        m.second = m.folder.path() + QStringLiteral("/second.mp4");
        m.raw = m.folder.path() + QStringLiteral("/frames.yuv");
        const QString length = QString::number(clipSeconds());
        const QString pattern = QStringLiteral("testsrc2=size=%1:rate=%2:duration=%3").arg(kSize).arg(kFps).arg(length);
        const QStringList encode{QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                                 QStringLiteral("veryfast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")};
        m.ok = ffmpeg(QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), pattern} + encode + QStringList{m.first})
               && ffmpeg(QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                     pattern + QStringLiteral(",hue=h=120,noise=alls=8:allf=t")}
                         + encode + QStringList{m.second})
               && ffmpeg({QStringLiteral("-i"), m.first, QStringLiteral("-i"), m.second, QStringLiteral("-filter_complex"),
                          QStringLiteral("[0:v][1:v]concat=n=2:v=1:a=0"), QStringLiteral("-f"), QStringLiteral("rawvideo"),
                          QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), m.raw});
        return m;
    }();
    return made;
}

class PassThroughFilter : public SourceFrameFilter {
public:
    QImage filterPicture(const QImage &picture, qint32, const OVSource &) override { return picture; }
    QImage filterFrame(const QImage &frame, qint32, const OVSource &, QObject *) override { return frame; }
};

// The two clips one after the other on one track.
class TwoClipExport : public VideoManagerDelegate {
public:
    explicit TwoClipExport(const QStringList &paths)
    {
        auto filter = std::make_shared<PassThroughFilter>();
        for (const QString &path : paths) {
            auto clip = OVVideoSource::init();
            clip->setDuration(clipSeconds());
            clip->setFilePath(path);
            clip->setTranstionStartTime(clipSeconds() * double(m_decoders.size()));
            clip->setParameter(OVSourceParameter::init());
            clip->parameter()->setFilterType(1); // a look, so every frame goes through the filter
            m_decoders.push_back(std::make_unique<SourceDecoder>(kFps, clip, 0.0, clipSeconds(), filter));
        }
    }
    void videoManagerRequestImageForTime(VideoManager *, double time, ImageCompletion complention) override
    {
        const size_t index = time + 1e-9 >= clipSeconds() ? 1 : 0;
        bool error = false;
        complention(m_decoders[index]->pickThumbnailAtTime(time, &error, nullptr));
    }
    void videoDidExportSuccess(VideoManager *) override { m_loop.exit(0); }
    void videoDidExportFaile(VideoManager *, const platform::Error &error) override
    {
        std::fprintf(stderr, "export failed: %s\n", qPrintable(error.message()));
        m_loop.exit(1);
    }
    bool wait() { return m_loop.exec() == 0; }

private:
    std::vector<std::unique_ptr<SourceDecoder>> m_decoders;
    QEventLoop m_loop;
};

// Processor seconds (user and system, every thread) of this process or of
// its finished children: steadier than wall time on a busy machine.
double processorSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Figure {
    double wall = 0;
    double processor = 0;
};

struct Figures {
    Figure pipeline;
    Figure filterGraph;
    Figure encodeOnly;
} figures;

// Times `work` (wall and processor time of `who`) into `figure`.
template <typename Work>
bool measure(Figure &figure, int who, Work work)
{
    const double processor = processorSeconds(who);
    QElapsedTimer clock;
    clock.start();
    const bool done = work();
    figure.wall = clock.elapsed() / 1000.0;
    figure.processor = processorSeconds(who) - processor;
    return done;
}

void BM_ExportPipeline(benchmark::State &state)
{
    const Material &m = material();
    if (!m.ok) state.SkipWithError("no clips");
    for (auto _ : state) {
        const bool done = measure(figures.pipeline, RUSAGE_SELF, [&] {
            TwoClipExport project({m.first, m.second});
            VideoManager writer;
            writer.setDelegate(&project);
            writer.generateVideoToPath(m.folder.path() + QStringLiteral("/ours.mp4"), kFps, QSizeF(1920, 1080), 0,
                                       projectSeconds() * kFps);
            return project.wait();
        });
        if (!done) state.SkipWithError("export failed");
        state.SetIterationTime(figures.pipeline.wall);
    }
}
BENCHMARK(BM_ExportPipeline)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_FfmpegFilterGraph(benchmark::State &state)
{
    const Material &m = material();
    if (!m.ok) state.SkipWithError("no clips");
    for (auto _ : state) {
        const bool done = measure(figures.filterGraph, RUSAGE_CHILDREN, [&] {
            return ffmpeg({QStringLiteral("-i"), m.first, QStringLiteral("-i"), m.second, QStringLiteral("-filter_complex"),
                           QStringLiteral("[0:v][1:v]concat=n=2:v=1:a=0,format=bgra,format=yuv420p"),
                           QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                           QStringLiteral("medium"), QStringLiteral("-crf"), QStringLiteral("23"), QStringLiteral("-f"),
                           QStringLiteral("mov"), m.folder.path() + QStringLiteral("/graph.mov")});
        });
        if (!done) state.SkipWithError("ffmpeg failed");
        state.SetIterationTime(figures.filterGraph.wall);
    }
}
BENCHMARK(BM_FfmpegFilterGraph)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_EncodeOnly(benchmark::State &state)
{
    const Material &m = material();
    if (!m.ok) state.SkipWithError("no clips");
    for (auto _ : state) {
        const bool done = measure(figures.encodeOnly, RUSAGE_CHILDREN, [&] {
            return ffmpeg({QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"),
                           QStringLiteral("yuv420p"), QStringLiteral("-video_size"), kSize, QStringLiteral("-framerate"),
                           QString::number(kFps), QStringLiteral("-i"), m.raw, QStringLiteral("-c:v"),
                           QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("medium"),
                           QStringLiteral("-crf"), QStringLiteral("23"), QStringLiteral("-f"), QStringLiteral("null"),
                           QStringLiteral("-")});
        });
        if (!done) state.SkipWithError("ffmpeg failed");
        state.SetIterationTime(figures.encodeOnly.wall);
    }
}
BENCHMARK(BM_EncodeOnly)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    // The allocator setting the application's main makes: freed frames stay mapped.
    platform::retainFreedHeapForDrawing();
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (figures.pipeline.wall > 0 && figures.encodeOnly.wall > 0) {
        std::printf("%d s at 1080p%d: export road %.2f s, ffmpeg filter graph %.2f s, x264 encode only %.2f s "
                    "(road / encode only %.2f)\n",
                    projectSeconds(), kFps, figures.pipeline.wall, figures.filterGraph.wall, figures.encodeOnly.wall,
                    figures.pipeline.wall / figures.encodeOnly.wall);
        std::printf("processor time: export road %.2f s, ffmpeg filter graph %.2f s, x264 encode only %.2f s\n",
                    figures.pipeline.processor, figures.filterGraph.processor, figures.encodeOnly.processor);
    }
    return 0;
}
