// The export road at 1080p30: a two-clip project (ffmpeg's testsrc2 and a
// tinted, noisy copy) joined by a 1 s cross-fade, the second clip keyed to
// move across the frame, exported by the renderer VideoExport (frame
// decoders, the look pipeline's place, the output views for the fade, the
// movie writer: x264 medium, crf 23). Beside it, ffmpeg doing the same work
// with one filter graph (decode, xfade, to BGRA and back, x264 medium crf
// 23), and libx264 encoding the same frames from raw 4:2:0 (the limit:
// ffmpeg reading raw frames from a file in the page cache). The road runs
// twice, without and with five annotations (a keyed RGBA picture, a turned
// sticker, a GIF, a plain and a style-1 text). Run it under
// `taskset -c 0,1` and a display (xvfb-run) to compare on two cores.
//
// QUIBLET_EXPORT_BENCH_SECONDS sets the project's length (20 s by default).

#include "app/export/VideoExport.h"
#include "app/model/document/VideoDataManager.h"
#include "platform/foundation/HeapTuning.h"
#include "platform/foundation/PropertyList.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr int kFps = 30;
constexpr QSize kVideo(1920, 1080);
const QString kSize = QStringLiteral("1920x1080");

double projectSeconds()
{
    const int seconds = qEnvironmentVariableIntValue("QUIBLET_EXPORT_BENCH_SECONDS");
    return seconds > 0 ? seconds : 20;
}

double fadeSeconds()
{
    return std::min(1.0, projectSeconds() / 4.0);
}

// Each clip: half the project and half the fade.
double clipSeconds()
{
    return (projectSeconds() + fadeSeconds()) / 2.0;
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

QString sizeText(QSizeF size) { return QStringLiteral("{%1, %2}").arg(size.width()).arg(size.height()); }
QString pointText(QPointF point) { return QStringLiteral("{%1, %2}").arg(point.x()).arg(point.y()); }

QVariantMap clipRecord(const QString &name, const QString &path, double start)
{
    return {{"type", 1},
            {"tagName", name},
            {"sourceID", "ID-" + name},
            {"startTime", start},
            {"transtionStartTime", start},
            {"duration", clipSeconds()},
            {"orbitIndex", 0},
            {"speed", 1.0},
            {"filePath", path},
            {"exportSize", sizeText(QSizeF(kVideo))},
            {"baseFrame", QStringLiteral("{{0, 0}, %1}").arg(sizeText(QSizeF(kVideo)))},
            {"opacity", 1.0},
            {"parameterSaveName", name + ".plist"}};
}

// The annotations' media: a half-transparent RGBA picture, a sticker, a
// 3-frame GIF.
struct AnnotationFiles {
    QString picture;
    QString sticker;
    QString gif;
};

QVariantMap annotationRecord(const QString &name, const QString &path, int type, const QString &frame,
                             const QVariantMap &more)
{
    QVariantMap record{{"type", type},
                       {"tagName", name},
                       {"sourceID", "ID-" + name},
                       {"startTime", 0.0},
                       {"duration", projectSeconds()},
                       {"filePath", path},
                       {"baseFrame", frame},
                       {"opacity", 1.0},
                       {"parameterSaveName", name + ".plist"}};
    for (auto it = more.begin(); it != more.end(); ++it) record.insert(it.key(), it.value());
    return record;
}

// A keyed RGBA picture moving and fading, a sticker turned 30 degrees, a
// GIF, a plain text and a style-1 text, all over the whole project.
bool addAnnotations(const QString &folder, const AnnotationFiles &files, QVariantList &sources)
{
    const QDir out(folder);
    const double end = projectSeconds();
    const QVariantMap still{{"isSupportTransform", true}, {"anchorPoint", "{0, 0}"}};
    QVariantMap keyed = still;
    keyed.insert("positionKeyFrame", QVariantList{QVariantMap{{"time", 0.0}, {"point", pointText(QPointF(100, 100))}},
                                                  QVariantMap{{"time", end}, {"point", pointText(QPointF(1300, 600))}}});
    keyed.insert("opacityKeyFrame", QVariantList{QVariantMap{{"time", 0.0}, {"value", 1.0}},
                                                 QVariantMap{{"time", end}, {"value", 0.5}}});
    const QVariantMap text{{"isSupportTransform", true},     {"anchorPoint", "{0, 0}"},
                           {"isSupportAnimationText", true}, {"textColor", "#FFFFFFFF"},
                           {"textFontName", "Helvetica"},    {"textFontSize", 64},
                           {"textOpacity", 1.0},             {"fieldColor", "#20408080"}};
    sources << annotationRecord("picture", files.picture, 2, "{{100, 100}, {480, 360}}", {{"imageType", 0}})
            << annotationRecord("sticker", files.sticker, 2, "{{1400, 700}, {300, 300}}",
                                {{"imageType", 0}, {"roteAngle", 30.0}})
            << annotationRecord("gif", files.gif, 2, "{{1500, 100}, {240, 240}}",
                                {{"imageType", 0}, {"isGif", true}, {"gifDuration", 0.3}})
            << annotationRecord("plain", QString(), 4, "{{200, 800}, {700, 90}}",
                                {{"text", "A plain text annotation"}, {"animationTextType", 0}})
            << annotationRecord("flying", QString(), 4, "{{800, 400}, {600, 90}}",
                                {{"text", "Flying in"}, {"animationTextType", 1}, {"roteAngle", 10.0}});
    return platform::PropertyList::writeFile(out.filePath("picture.plist"), keyed)
           && platform::PropertyList::writeFile(out.filePath("sticker.plist"), still)
           && platform::PropertyList::writeFile(out.filePath("gif.plist"), still)
           && platform::PropertyList::writeFile(out.filePath("plain.plist"), text)
           && platform::PropertyList::writeFile(out.filePath("flying.plist"), text);
}

// The project file: A, then B from A's end less the fade, B moving from
// the frame's origin to a tenth of the frame up and right; with
// `annotations`, the five annotations over them.
bool writeProject(const QString &folder, const QString &first, const QString &second,
                  const AnnotationFiles *annotations)
{
    const QDir out(folder);
    const QVariantMap fade{{"indexs", QVariantList{0, 1}}, {"location", 3}, {"type", 3}, {"durations", QVariantList{fadeSeconds()}}};
    QVariantList sources{clipRecord("A", first, 0), clipRecord("B", second, clipSeconds())};
    if (annotations && !addAnnotations(folder, *annotations, sources)) return false;
    const QVariantMap project{{"sources", sources},
                              {"orbits", QVariantList{QVariantMap{{"isInvisible", false}, {"transitions", QVariantList{fade}}}}},
                              {"frameRate", QString::number(kFps)},
                              {"videoCreatSizeType", "3"},
                              {"videoSize", sizeText(QSizeF(kVideo))},
                              {"scale", 1.0},
                              {"backgroundColor", "#000000FF"},
                              {"playDuration", projectSeconds()},
                              {"projectId", "2612160000048"},
                              {"sourcesLibrary", QVariantList{}}};
    const QVariantMap still{{"isSupportTransform", true}, {"isSupportFilter", false}, {"anchorPoint", "{0, 0}"}};
    QVariantMap moving = still;
    moving.insert("positionKeyFrame",
                  QVariantList{QVariantMap{{"time", 0.0}, {"point", pointText(QPointF(0, 0))}},
                               QVariantMap{{"time", clipSeconds()}, {"point", pointText(QPointF(192, 108))}}});
    return platform::PropertyList::writeFile(out.filePath("A.plist"), still)
           && platform::PropertyList::writeFile(out.filePath("B.plist"), moving)
           && platform::PropertyList::writeFile(out.filePath("quiblet.plist"), project);
}

QString xfadeGraph()
{
    return QStringLiteral("[0:v][1:v]xfade=transition=fade:duration=%1:offset=%2")
        .arg(fadeSeconds())
        .arg(clipSeconds() - fadeSeconds());
}

struct Material {
    QTemporaryDir folder;
    QString first;
    QString second;
    QString project;
    QString annotated; // the same project with five annotations
    QString raw; // the project's frames as raw 4:2:0
    bool ok = false;
};

const Material &material()
{
    static Material made = [] {
        Material m;
        m.first = m.folder.path() + QStringLiteral("/first.mp4");
        m.second = m.folder.path() + QStringLiteral("/second.mp4");
        m.project = m.folder.path() + QStringLiteral("/project");
        m.annotated = m.folder.path() + QStringLiteral("/annotated");
        AnnotationFiles files;
        files.picture = m.folder.path() + QStringLiteral("/picture.png");
        files.sticker = m.folder.path() + QStringLiteral("/sticker.png");
        files.gif = m.folder.path() + QStringLiteral("/loop.gif");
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
                          xfadeGraph(), QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"),
                          QStringLiteral("yuv420p"), m.raw})
               && ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                          QStringLiteral("testsrc2=size=480x360,format=rgba,colorchannelmixer=aa=0.6"),
                          QStringLiteral("-frames:v"), QStringLiteral("1"), files.picture})
               && ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                          QStringLiteral("mandelbrot=size=300x300"), QStringLiteral("-frames:v"), QStringLiteral("1"),
                          files.sticker})
               && ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                          QStringLiteral("testsrc=size=240x240:rate=10:duration=0.3"), files.gif})
               && QDir().mkpath(m.project) && writeProject(m.project, m.first, m.second, nullptr)
               && QDir().mkpath(m.annotated) && writeProject(m.annotated, m.first, m.second, &files);
        return m;
    }();
    return made;
}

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
    Figure road;
    Figure annotatedRoad;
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

// The export road on `projectFolder`.
void exportRoad(benchmark::State &state, const QString &projectFolder, Figure &figure)
{
    const Material &m = material();
    if (!m.ok) state.SkipWithError("no clips");
    for (auto _ : state) {
        const bool done = measure(figure, RUSAGE_SELF, [&] {
            auto project = std::make_shared<VideoDataManager>(projectFolder);
            project->resetPlayDuration();
            VideoExport exporter(project);
            QEventLoop loop;
            exporter.setCompleteHandler([&loop](bool success, const platform::Error &error) {
                if (!success) std::fprintf(stderr, "export failed: %s\n", qPrintable(error.message()));
                loop.exit(success ? 0 : 1);
            });
            exporter.exportVideoWithStartTime(0, projectSeconds() * kFps, 0, QSizeF(kVideo), kFps,
                                              m.folder.path() + QStringLiteral("/ours"));
            return loop.exec() == 0;
        });
        if (!done) state.SkipWithError("export failed");
        state.SetIterationTime(figure.wall);
    }
}

void BM_ExportRoad(benchmark::State &state) { exportRoad(state, material().project, figures.road); }
BENCHMARK(BM_ExportRoad)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_ExportRoadWithAnnotations(benchmark::State &state)
{
    exportRoad(state, material().annotated, figures.annotatedRoad);
}
BENCHMARK(BM_ExportRoadWithAnnotations)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_FfmpegFilterGraph(benchmark::State &state)
{
    const Material &m = material();
    if (!m.ok) state.SkipWithError("no clips");
    for (auto _ : state) {
        const bool done = measure(figures.filterGraph, RUSAGE_CHILDREN, [&] {
            return ffmpeg({QStringLiteral("-i"), m.first, QStringLiteral("-i"), m.second, QStringLiteral("-filter_complex"),
                           xfadeGraph() + QStringLiteral(",format=bgra,format=yuv420p"), QStringLiteral("-c:v"),
                           QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("medium"),
                           QStringLiteral("-crf"), QStringLiteral("23"), QStringLiteral("-f"), QStringLiteral("mov"),
                           m.folder.path() + QStringLiteral("/graph.mov")});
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
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (figures.road.wall > 0 && figures.encodeOnly.wall > 0) {
        std::printf("%g s at 1080p%d, %g s cross-fade: export road %.2f s, ffmpeg filter graph %.2f s, "
                    "x264 encode only %.2f s (road / encode only %.2f)\n",
                    projectSeconds(), kFps, fadeSeconds(), figures.road.wall, figures.filterGraph.wall,
                    figures.encodeOnly.wall, figures.road.wall / figures.encodeOnly.wall);
        std::printf("processor time: export road %.2f s, ffmpeg filter graph %.2f s, x264 encode only %.2f s\n",
                    figures.road.processor, figures.filterGraph.processor, figures.encodeOnly.processor);
    }
    if (figures.annotatedRoad.wall > 0 && figures.road.wall > 0 && figures.encodeOnly.wall > 0) {
        std::printf("annotations: road with them %.2f s (processor %.2f s), without %.2f s (%.2f s): "
                    "they add %.3f x the encode-only wall time (%.3f x its processor time)\n",
                    figures.annotatedRoad.wall, figures.annotatedRoad.processor, figures.road.wall,
                    figures.road.processor, (figures.annotatedRoad.wall - figures.road.wall) / figures.encodeOnly.wall,
                    (figures.annotatedRoad.processor - figures.road.processor) / figures.encodeOnly.processor);
    }
    return 0;
}
