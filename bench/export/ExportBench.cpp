// The export road at 1080p30 on the reference project: two clips with
// sound (ffmpeg's testsrc2 with a 440 Hz tone, a tinted, noisy copy with a
// 660 Hz tone) joined by a 1 s cross-fade, the second clip keyed to move,
// a music layer with volume keys, and five annotations (a keyed RGBA
// picture, a sticker turned 30 degrees, a 3-frame GIF, a plain and a
// style-1 text), exported by the renderer VideoExport: frames (decoders,
// output views, annotation pass, x264 medium crf 23), then the audio pass
// (mix, AAC, mux). The same road without the five annotations measures
// what they cost. Beside it, ffmpeg doing the same composition with one
// filter graph (xfade, overlay, rotate, drawtext, acrossfade, amix, AAC,
// mov), and libx264 alone encoding each road's own frames from raw 4:2:0:
// the very frames the road hands to its writer, converted as the writer
// converts them (captured in an extra, untimed export of the same project),
// and, as a second yardstick, the reference road's movie decoded again
// (frames that went through x264 once already, which are cheaper to encode
// than the road's own).
// Then two cancels: at 30 % of the frame pass and in the audio pass, each
// timed until its work has stopped. Run it under `taskset -c 0,1` and a
// display (xvfb-run) to compare on two cores.
//
// QUIBLET_EXPORT_BENCH_SECONDS sets the project's length (20 s by default).

#include "app/export/ExportAnnotations.h"
#include "app/export/VideoExport.h"
#include "app/model/document/VideoDataManager.h"
#include "platform/foundation/HeapTuning.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/media/MediaHandles.h"
#include "platform/media/MediaThreadPool.h"
#include "platform/media/PictureFrameConverter.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QEventLoop>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>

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

struct Media {
    QString first;
    QString second;
    QString music;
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

QVariantMap key(double time, const QString &field, const QVariant &value)
{
    return {{"time", time}, {field, value}};
}

// The music layer: volume keys 0 s -> 1, the end -> 0.2, in force.
bool addMusic(const QString &folder, const Media &media, QVariantList &sources)
{
    sources << annotationRecord("music", media.music, 3, "{{0, 0}, {0, 0}}", {});
    const QVariantMap parameter{{"isEffect", true},
                                {"audioLevelKeyFrame", QVariantList{key(0, "value", 1.0), key(projectSeconds(), "value", 0.2)}}};
    return platform::PropertyList::writeFile(QDir(folder).filePath("music.plist"), parameter);
}

// A keyed RGBA picture moving and fading, a sticker turned 30 degrees, a
// GIF, a plain text and a style-1 text, all over the whole project.
bool addAnnotations(const QString &folder, const Media &media, QVariantList &sources)
{
    const QDir out(folder);
    const double end = projectSeconds();
    const QVariantMap still{{"isSupportTransform", true}, {"anchorPoint", "{0, 0}"}};
    QVariantMap keyed = still;
    keyed.insert("positionKeyFrame", QVariantList{key(0, "point", pointText(QPointF(100, 100))),
                                                  key(end, "point", pointText(QPointF(1300, 600)))});
    keyed.insert("opacityKeyFrame", QVariantList{key(0, "value", 1.0), key(end, "value", 0.5)});
    const QVariantMap text{{"isSupportTransform", true},     {"anchorPoint", "{0, 0}"},
                           {"isSupportAnimationText", true}, {"textColor", "#FFFFFFFF"},
                           {"textFontName", "Helvetica"},    {"textFontSize", 64},
                           {"textOpacity", 1.0},             {"fieldColor", "#20408080"}};
    sources << annotationRecord("picture", media.picture, 2, "{{100, 100}, {480, 360}}", {{"imageType", 0}})
            << annotationRecord("sticker", media.sticker, 2, "{{1400, 700}, {300, 300}}",
                                {{"imageType", 0}, {"roteAngle", 30.0}})
            << annotationRecord("gif", media.gif, 2, "{{1500, 100}, {240, 240}}",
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
// the frame's origin to a tenth of the frame up and right, the music
// layer; with `annotations`, the five annotations over them.
bool writeProject(const QString &folder, const Media &media, bool annotations)
{
    if (!QDir().mkpath(folder)) return false;
    const QDir out(folder);
    const QVariantMap fade{{"indexs", QVariantList{0, 1}}, {"location", 3}, {"type", 3}, {"durations", QVariantList{fadeSeconds()}}};
    QVariantList sources{clipRecord("A", media.first, 0), clipRecord("B", media.second, clipSeconds())};
    if (!addMusic(folder, media, sources)) return false;
    if (annotations && !addAnnotations(folder, media, sources)) return false;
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
    moving.insert("positionKeyFrame", QVariantList{key(0, "point", pointText(QPointF(0, 0))),
                                                   key(clipSeconds(), "point", pointText(QPointF(192, 108)))});
    return platform::PropertyList::writeFile(out.filePath("A.plist"), still)
           && platform::PropertyList::writeFile(out.filePath("B.plist"), moving)
           && platform::PropertyList::writeFile(out.filePath("quiblet.plist"), project);
}

// ffmpeg's composition of the reference project in one command.
QStringList filterGraphCommand(const Media &media, const QString &output)
{
    const double end = projectSeconds();
    const QString offset = QString::number(clipSeconds() - fadeSeconds());
    const QString fade = QString::number(fadeSeconds());
    const QString graph =
        QStringLiteral("[1:v]setpts=PTS-STARTPTS[b];[0:v][b]xfade=transition=fade:duration=%1:offset=%2[v0];"
                       "[2:v]format=rgba,colorchannelmixer=aa=1[p];"
                       "[v0][p]overlay=x='100+1200*t/%3':y='1080-460-500*t/%3':shortest=1[v1];"
                       "[3:v]format=rgba,rotate=-30*PI/180:c=none:ow=rotw(30*PI/180):oh=roth(30*PI/180)[s];"
                       "[v1][s]overlay=x=1400:y=80:shortest=1[v2];"
                       "[4:v]format=rgba[g];[v2][g]overlay=x=1500:y=740:shortest=1[v3];"
                       "[v3]drawtext=text='A plain text annotation':font=Helvetica:fontsize=64:fontcolor=white:"
                       "box=1:boxcolor=0x20408080:x=208:y=198,"
                       "drawtext=text='Flying in':font=Helvetica:fontsize=64:fontcolor=white:"
                       "box=1:boxcolor=0x20408080:x='min(808,-600+1400*t)':y=598,format=yuv420p[v];"
                       "[0:a][1:a]acrossfade=d=%1[a0];[5:a]volume='0.5*(1-0.8*t/%3)':eval=frame[m];"
                       "[a0][m]amix=inputs=2:normalize=0:duration=first[a]")
            .arg(fade, offset, QString::number(end));
    return {"-i", media.first, "-i", media.second, "-loop", "1", "-i", media.picture, "-loop", "1", "-i",
            media.sticker, "-ignore_loop", "0", "-i", media.gif, "-i", media.music, "-filter_complex", graph,
            "-map", "[v]", "-map", "[a]", "-t", QString::number(end), "-c:v", "libx264", "-preset", "medium",
            "-crf", "23", "-c:a", "aac", "-b:a", "192k", "-f", "mov", output};
}

struct Material {
    QTemporaryDir folder;
    Media media;
    QString project;   // the reference project without its five annotations
    QString annotated; // the reference project
    QString raw;       // raw 4:2:0 frames for the encoder alone, made before it runs
    bool ok = false;
};

Material &material()
{
    static Material made = [] {
        Material m;
        const QString root = m.folder.path();
        Media &media = m.media;
        media.first = root + "/first.mp4";
        media.second = root + "/second.mp4";
        media.music = root + "/music.wav";
        media.picture = root + "/picture.png";
        media.sticker = root + "/sticker.png";
        media.gif = root + "/loop.gif";
        m.project = root + "/project";
        m.annotated = root + "/annotated";
        m.raw = root + "/frames.yuv";
        const QString length = QString::number(clipSeconds());
        const QString pattern = QStringLiteral("testsrc2=size=%1:rate=%2:duration=%3").arg(kSize).arg(kFps).arg(length);
        const QStringList encode{"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"};
        const auto tone = [&](int frequency) {
            return QStringList{"-f", "lavfi", "-i", QStringLiteral("sine=frequency=%1:sample_rate=48000:duration=%2").arg(frequency).arg(length)};
        };
        m.ok = ffmpeg(QStringList{"-f", "lavfi", "-i", pattern} + tone(440) + encode + QStringList{media.first})
               && ffmpeg(QStringList{"-f", "lavfi", "-i", pattern + ",hue=h=120,noise=alls=8:allf=t"} + tone(660) + encode
                         + QStringList{media.second})
               && ffmpeg({"-f", "lavfi", "-i",
                          QStringLiteral("sine=frequency=330:sample_rate=48000:duration=%1").arg(projectSeconds()),
                          "-ac", "2", media.music})
               && ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=480x360,format=rgba,colorchannelmixer=aa=0.6",
                          "-frames:v", "1", media.picture})
               && ffmpeg({"-f", "lavfi", "-i", "mandelbrot=size=300x300", "-frames:v", "1", media.sticker})
               && ffmpeg({"-f", "lavfi", "-i", "testsrc=size=240x240:rate=10:duration=0.3", media.gif})
               && writeProject(m.project, media, false) && writeProject(m.annotated, media, true);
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
    Figure plainRoad;
    Figure filterGraph;
    Figure encodeOnly;
    Figure plainEncodeOnly;
    Figure encodeOnlyMovieFrames;
    // Processor seconds of the annotation pass alone over the project.
    double annotationPass = 0;
    double framePassCancel = -1;
    double audioPassCancel = -1;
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

// Exports `projectFolder` to `output` (".mp4" added); true on success.
// `observer` sees every frame handed to the writer.
bool exportProject(const QString &projectFolder, const QString &output, VideoExport::FrameObserver observer = {})
{
    auto project = std::make_shared<VideoDataManager>(projectFolder);
    project->resetPlayDuration();
    VideoExport exporter(project);
    if (observer) exporter.setFrameObserver(std::move(observer));
    QEventLoop loop;
    exporter.setCompleteHandler([&loop](bool success, const platform::Error &error) {
        if (!success) std::fprintf(stderr, "export failed: %s\n", qPrintable(error.message()));
        loop.exit(success ? 0 : 1);
    });
    exporter.exportVideoWithStartTime(0, projectSeconds() * kFps, 0, QSizeF(kVideo), kFps, output);
    return loop.exec() == 0;
}

// The road without the five annotations, once before and once after the
// reference road (the first run also pays for warming up); the faster one
// counts.
void BM_ExportRoadWithoutAnnotations(benchmark::State &state)
{
    Material &m = material();
    if (!m.ok) state.SkipWithError("no media");
    for (auto _ : state) {
        Figure run;
        if (!measure(run, RUSAGE_SELF, [&] { return exportProject(m.project, m.folder.path() + "/plain"); }))
            state.SkipWithError("export failed");
        if (figures.plainRoad.wall == 0 || run.wall < figures.plainRoad.wall) figures.plainRoad = run;
        state.SetIterationTime(run.wall);
    }
}
BENCHMARK(BM_ExportRoadWithoutAnnotations)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// Exports the project once more (not timed) and writes every frame handed
// to the writer, converted to 4:2:0 by the writer's own converter, to `raw`.
bool captureFrames(const QString &projectFolder, const QString &output, const QString &raw)
{
    QFile file(raw);
    if (!file.open(QIODevice::WriteOnly)) return false;
    platform::media::PictureFrameConverter converter;
    platform::media::FramePtr planes = platform::media::makeFrame();
    if (!planes) return false;
    planes->format = AV_PIX_FMT_YUV420P;
    planes->width = kVideo.width();
    planes->height = kVideo.height();
    if (av_frame_get_buffer(planes.get(), 0) < 0) return false;
    bool written = true;
    const bool exported = exportProject(projectFolder, output, [&](const QImage &frame, double) {
        if (!written || !converter.convert(frame, planes.get())) {
            written = false;
            return;
        }
        for (int plane = 0; plane < 3; ++plane) {
            const int width = plane == 0 ? planes->width : planes->width / 2;
            const int height = plane == 0 ? planes->height : planes->height / 2;
            for (int row = 0; row < height && written; ++row)
                written = file.write(reinterpret_cast<const char *>(planes->data[plane] + row * planes->linesize[plane]),
                                     width)
                          == width;
        }
    });
    return exported && written && file.flush();
}

void BM_ExportRoad(benchmark::State &state)
{
    Material &m = material();
    if (!m.ok) state.SkipWithError("no media");
    for (auto _ : state) {
        if (!measure(figures.road, RUSAGE_SELF, [&] { return exportProject(m.annotated, m.folder.path() + "/ours"); }))
            state.SkipWithError("export failed");
        state.SetIterationTime(figures.road.wall);
    }
}
BENCHMARK(BM_ExportRoad)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_ExportRoadWithoutAnnotations)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_FfmpegFilterGraph(benchmark::State &state)
{
    Material &m = material();
    if (!m.ok) state.SkipWithError("no media");
    for (auto _ : state) {
        const bool done = measure(figures.filterGraph, RUSAGE_CHILDREN,
                                  [&] { return ffmpeg(filterGraphCommand(m.media, m.folder.path() + "/graph.mov")); });
        if (!done) state.SkipWithError("ffmpeg failed");
        state.SetIterationTime(figures.filterGraph.wall);
    }
}
BENCHMARK(BM_FfmpegFilterGraph)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// libx264 alone (medium, crf 23, as the writer) on the raw 4:2:0 frames
// `made` writes to `frames` first (not timed).
template <typename Make>
void encodeOnly(benchmark::State &state, Make made, Figure &figure)
{
    Material &m = material();
    const QString &frames = m.raw;
    if (!m.ok || !made(m)) state.SkipWithError("no frames");
    for (auto _ : state) {
        const bool done = measure(figure, RUSAGE_CHILDREN, [&] {
            return ffmpeg({"-f", "rawvideo", "-pix_fmt", "yuv420p", "-video_size", kSize, "-framerate",
                           QString::number(kFps), "-i", frames, "-c:v", "libx264", "-preset", "medium", "-crf", "23",
                           "-f", "null", "-"});
        });
        if (!done) state.SkipWithError("ffmpeg failed");
        state.SetIterationTime(figure.wall);
    }
    QFile::remove(frames);
}

// The frames the reference road hands to its writer.
void BM_EncodeOnly(benchmark::State &state)
{
    encodeOnly(
        state, [](Material &m) { return captureFrames(m.annotated, m.folder.path() + "/captured", m.raw); },
        figures.encodeOnly);
}
BENCHMARK(BM_EncodeOnly)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// The frames the road without annotations hands to its writer.
void BM_EncodeOnlyWithoutAnnotations(benchmark::State &state)
{
    encodeOnly(
        state, [](Material &m) { return captureFrames(m.project, m.folder.path() + "/captured", m.raw); },
        figures.plainEncodeOnly);
}
BENCHMARK(BM_EncodeOnlyWithoutAnnotations)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// The reference road's movie decoded again.
void BM_EncodeOnlyTheMoviesFrames(benchmark::State &state)
{
    encodeOnly(
        state,
        [](Material &m) {
            return ffmpeg({"-i", m.folder.path() + "/ours.mp4", "-f", "rawvideo", "-pix_fmt", "yuv420p", m.raw});
        },
        figures.encodeOnlyMovieFrames);
}
BENCHMARK(BM_EncodeOnlyTheMoviesFrames)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// The annotation pass alone over every frame of the reference project, on
// a copy of one 1080p frame each time (the per-frame cost in the road).
void BM_AnnotationPass(benchmark::State &state)
{
    Material &m = material();
    if (!m.ok) state.SkipWithError("no media");
    auto project = std::make_shared<VideoDataManager>(m.annotated);
    project->resetPlayDuration();
    QImage background(kVideo, QImage::Format_ARGB32_Premultiplied);
    background.fill(Qt::darkCyan);
    const int frames = int(projectSeconds() * kFps);
    // The processor time of the copies alone, taken off.
    const double before = processorSeconds(RUSAGE_SELF);
    for (int n = 0; n < frames; ++n) {
        QImage frame = background.copy();
        benchmark::DoNotOptimize(frame.constBits());
    }
    const double copies = processorSeconds(RUSAGE_SELF) - before;
    for (auto _ : state) {
        const double start = processorSeconds(RUSAGE_SELF);
        ExportAnnotations pass(project->annotationsAry(), kVideo.width());
        for (int n = 0; n < frames; ++n) {
            QImage frame = background.copy();
            pass.draw(frame, double(n) / kFps);
            benchmark::DoNotOptimize(frame.constBits());
        }
        figures.annotationPass = processorSeconds(RUSAGE_SELF) - start - copies;
    }
    state.counters["ms_per_frame"] = figures.annotationPass * 1000 / frames;
}
BENCHMARK(BM_AnnotationPass)->Iterations(1)->Unit(benchmark::kMillisecond);

// Starts the reference export, cancels it at the first progress `above`
// and answers the seconds until its work has stopped: the cancel call, the
// temporaries gone, and the media threads idle.
double cancelAt(double above)
{
    Material &m = material();
    auto project = std::make_shared<VideoDataManager>(m.annotated);
    project->resetPlayDuration();
    VideoExport exporter(project);
    QEventLoop loop;
    double settled = -1;
    bool completed = false;
    const QString outFolder = m.folder.path() + "/cancelled";
    QDir().mkpath(outFolder);
    QObject observer;
    platform::NotificationCenter::defaultCenter().addObserver(
        &observer, QString::fromLatin1(VideoExport::kExportProgress), [&](const platform::Notification &notice) {
            if (settled >= 0 || notice.object.toDouble() <= above) return;
            QElapsedTimer clock;
            clock.start();
            exporter.cancelExport();
            while (platform::media::MediaThreadPool::instance().activeThreadCount() > 0
                   || !QDir(outFolder).entryList(QDir::Hidden | QDir::Files | QDir::NoDotAndDotDot).isEmpty())
                QThread::msleep(1);
            settled = clock.nsecsElapsed() / 1e9;
            loop.exit(0);
        });
    exporter.setCompleteHandler([&](bool, const platform::Error &) {
        completed = true;
        loop.exit(1);
    });
    exporter.exportVideoWithStartTime(0, projectSeconds() * kFps, 0, QSizeF(kVideo), kFps, outFolder + "/movie");
    loop.exec();
    platform::NotificationCenter::defaultCenter().removeObserver(&observer);
    return completed ? -1 : settled;
}

void BM_CancelInTheFramePass(benchmark::State &state)
{
    if (!material().ok) state.SkipWithError("no media");
    for (auto _ : state) {
        figures.framePassCancel = cancelAt(0.3 * 0.98);
        if (figures.framePassCancel < 0) state.SkipWithError("no cancel");
        state.SetIterationTime(std::max(figures.framePassCancel, 1e-9));
    }
}
BENCHMARK(BM_CancelInTheFramePass)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CancelInTheAudioPass(benchmark::State &state)
{
    if (!material().ok) state.SkipWithError("no media");
    for (auto _ : state) {
        figures.audioPassCancel = cancelAt(0.98);
        if (figures.audioPassCancel < 0) state.SkipWithError("no cancel");
        state.SetIterationTime(std::max(figures.audioPassCancel, 1e-9));
    }
}
BENCHMARK(BM_CancelInTheAudioPass)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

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
        std::printf("%g s at 1080p%d, %g s cross-fade, sound, five annotations: export road %.2f s, ffmpeg filter graph "
                    "%.2f s, x264 encode only %.2f s (road / encode only %.2f)\n",
                    projectSeconds(), kFps, fadeSeconds(), figures.road.wall, figures.filterGraph.wall,
                    figures.encodeOnly.wall, figures.road.wall / figures.encodeOnly.wall);
        std::printf("processor time: export road %.2f s, ffmpeg filter graph %.2f s, x264 encode only %.2f s "
                    "(road / encode only %.2f)\n",
                    figures.road.processor, figures.filterGraph.processor, figures.encodeOnly.processor,
                    figures.road.processor / figures.encodeOnly.processor);
    }
    if (figures.road.wall > 0 && figures.encodeOnlyMovieFrames.wall > 0) {
        std::printf("x264 encode only on the road's movie decoded again: %.2f s (processor %.2f s); road / it %.2f "
                    "(processor %.2f)\n",
                    figures.encodeOnlyMovieFrames.wall, figures.encodeOnlyMovieFrames.processor,
                    figures.road.wall / figures.encodeOnlyMovieFrames.wall,
                    figures.road.processor / figures.encodeOnlyMovieFrames.processor);
    }
    if (figures.plainRoad.wall > 0 && figures.plainEncodeOnly.wall > 0) {
        std::printf("without annotations: export road %.2f s (processor %.2f s, the faster of two runs), x264 encode "
                    "only on its frames %.2f s (processor %.2f s): road / encode only %.2f (processor %.2f)\n",
                    figures.plainRoad.wall, figures.plainRoad.processor, figures.plainEncodeOnly.wall,
                    figures.plainEncodeOnly.processor, figures.plainRoad.wall / figures.plainEncodeOnly.wall,
                    figures.plainRoad.processor / figures.plainEncodeOnly.processor);
    }
    if (figures.road.wall > 0 && figures.plainRoad.wall > 0 && figures.encodeOnly.wall > 0) {
        std::printf("annotations: the road without them %.2f s (processor %.2f s, the faster of two runs): they add %.3f x the encode-only "
                    "wall time (%.3f x its processor time)\n",
                    figures.plainRoad.wall, figures.plainRoad.processor,
                    (figures.road.wall - figures.plainRoad.wall) / figures.encodeOnly.wall,
                    (figures.road.processor - figures.plainRoad.processor) / figures.encodeOnly.processor);
    }
    if (figures.annotationPass > 0 && figures.encodeOnly.processor > 0)
        std::printf("the annotation pass alone: %.2f s processor time, %.3f x the encode-only processor time\n",
                    figures.annotationPass, figures.annotationPass / figures.encodeOnly.processor);
    std::printf("cancel settled: in the frame pass at 30 %% %.3f s, in the audio pass %.3f s\n",
                figures.framePassCancel, figures.audioPassCancel);
    return 0;
}
