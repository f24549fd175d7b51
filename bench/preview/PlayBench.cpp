// The preview pane playing a reference project on the track compositor:
// 1080p30 clips A (0-6 s) and B (6-11 s) made by ffmpeg with a 1 s
// cross-fade, at preview scale 0.5 (a 960 x 540 canvas). Needs a display
// (Xvfb).
//
// - BM_StackStep: the stack stepped 1/30 s at a time, each step waiting
//   until its frames are drawn; "frames/s" is the rate.
// - BM_RealPlay10s: 10 s of real play on the pane's clock; "dropped" counts
//   ticks that came more than 1.5 intervals after the one before and
//   frames not drawn by the next tick (half a frame or more off target);
//   "tick ms" is the mean tick period.

#include "app/model/document/DocumentProjectContext.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/preview/NullSoundOutput.h"
#include "app/preview/PixovaTrackView.h"
#include "app/preview/PlayPixovaView.h"
#include "app/preview/PlayPreviewView.h"
#include "app/preview/SoundEngine.h"
#include "bench/preview/BenchApplication.h"
#include "platform/foundation/PropertyList.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

constexpr double kFps = 30;

QString makeClip(const QString &folder, const QString &name, double seconds, const QString &source)
{
    const QString path = QDir(folder).filePath(name);
    QProcess::execute(QStringLiteral("ffmpeg"),
                      {"-v", "error", "-y", "-f", "lavfi", "-i",
                       QStringLiteral("%1=size=1920x1080:rate=30:duration=%2").arg(source).arg(seconds), "-c:v",
                       "libx264", "-g", "30", "-pix_fmt", "yuv420p", path});
    return path;
}

QVariantMap clipRecord(const QString &name, const QString &path, double start, double duration)
{
    return {{"type", 1},          {"tagName", name},          {"sourceID", "ID-" + name},
            {"startTime", start}, {"duration", duration},     {"orbitIndex", 0},
            {"speed", 1.0},       {"filePath", path},         {"baseFrame", "{{0, 0}, {1920, 1080}}"},
            {"opacity", 1.0}};
}

// The reference project, written once as a project file and opened in the
// store.
std::shared_ptr<VideoDataManager> referenceProject()
{
    static QTemporaryDir folder;
    static const QString projectFolder = [] {
        const QString a = makeClip(folder.path(), "A.mp4", 6, "testsrc2");
        const QString b = makeClip(folder.path(), "B.mp4", 5, "smptehdbars");
        const QString project = QDir(folder.path()).filePath("reference");
        QDir().mkpath(project);
        const QVariantMap transition{{"indexs", QVariantList{0, 1}}, {"location", 3}, {"type", 3},
                                     {"durations", QVariantList{1.0}}};
        const QVariantMap dict{
            {"sources", QVariantList{clipRecord("A", a, 0, 6), clipRecord("B", b, 6, 5)}},
            {"orbits", QVariantList{QVariantMap{{"isInvisible", false}, {"transitions", QVariantList{transition}}}}},
            {"frameRate", "30"},
            {"videoCreatSizeType", "3"},
            {"videoSize", "{1920, 1080}"},
            {"scale", 0.5},
            {"backgroundColor", "#000000FF"},
            {"playDuration", 10.0},
            {"projectId", "2612160000002"},
            {"sourcesLibrary", QVariantList{}},
        };
        platform::PropertyList::writeFile(QDir(project).filePath("quiblet.plist"), dict);
        return project;
    }();
    auto project = std::make_shared<VideoDataManager>(projectFolder);
    project->resetPlayDuration();
    OVQuibletManager::defaultManager().setCurrentVideo(project);
    GeneralModel::shared().setOpenProject(project->projectContext());
    return project;
}

struct PaneOnProject {
    PaneOnProject()
        : project(referenceProject())
        , pane(PixovaTrackView::factory(&engine), nullptr, &engine)
    {
        pane.resize(1000, 580);
        pane.showPreview();
        pane.show();
        pane.setVideoDataManger(project);
    }
    PlayPixovaView *firstTrack() const
    {
        return static_cast<PixovaTrackView *>(pane.playView()->playItemsArray().front())->pixovaView();
    }

    SoundEngine engine{std::make_unique<NullSoundOutput>(), SoundEngine::Pumping::Manual};
    std::shared_ptr<VideoDataManager> project;
    PlayPreviewView pane;
};

void BM_StackStep(benchmark::State &state)
{
    ensureBenchApplication();
    PaneOnProject setup;
    QEventLoop loop;
    QObject::connect(setup.firstTrack(), &PlayPixovaView::framesDrawn, &loop, &QEventLoop::quit);
    int index = 0;
    for (auto _ : state) {
        setup.project->setCurrentTime(double(1 + index++ % 299) / kFps);
        loop.exec();
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StackStep)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RealPlay10s(benchmark::State &state)
{
    ensureBenchApplication();
    PaneOnProject setup;
    double dropped = 0;
    double meanPeriod = 0;
    for (auto _ : state) {
        setup.project->setCurrentTime(0);
        QElapsedTimer clock;
        qint64 lastTick = -1;
        double periods = 0;
        int ticks = 0;
        int late = 0;
        int undrawn = 0;
        double asked = -1;
        bool drawn = true;
        QObject::connect(setup.firstTrack(), &PlayPixovaView::framesDrawn, &setup.pane, [&](double time) {
            if (time == asked) drawn = true;
        });
        QObject::connect(&setup.pane.clock(), &PlayClock::tick, &setup.pane, [&] {
            const qint64 now = clock.nsecsElapsed();
            if (lastTick >= 0) {
                const double period = double(now - lastTick) * 1e-9;
                periods += period;
                ++ticks;
                if (period > 1.5 * setup.pane.clock().timeInterval()) ++late;
            }
            lastTick = now;
            // The pane's own handler of the tick ran first: the time is set.
            if (asked >= 0 && !drawn) ++undrawn;
            asked = setup.project->currentTime();
            drawn = false;
        });
        QEventLoop loop;
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        clock.start();
        setup.pane.play();
        loop.exec();
        setup.pane.stop();
        QObject::disconnect(&setup.pane.clock(), &PlayClock::tick, &setup.pane, nullptr);
        dropped = late + undrawn;
        meanPeriod = ticks ? periods / ticks : 0;
    }
    state.counters["dropped"] = dropped;
    state.counters["tick ms"] = meanPeriod * 1000;
}
BENCHMARK(BM_RealPlay10s)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
