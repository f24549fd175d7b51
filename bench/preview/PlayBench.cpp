// The preview pane playing the reference project (ReferenceProject) at
// 1920 x 1080 on the track compositor: the argument is the preview scale
// in percent (50: a 960 x 540 canvas, 100: the full 1080p canvas). Needs a
// display (Xvfb).
// Each benchmark first makes the allocator setting the application's main
// makes (freed frames stay mapped).
//
// - BM_StackStep: the stack stepped 1/30 s at a time, each step waiting
//   until its frames are drawn; "frames/s" is the rate.
// - BM_RealPlay10s: 10 s of real play on the pane's clock; "dropped" counts
//   ticks that came more than 1.5 intervals after the one before and
//   frames not drawn by the next tick (half a frame or more off target);
//   "tick ms" is the mean tick period. A frame counts as drawn once every
//   track has drawn its part. Play starts from the frame at 0 s already on
//   screen, as after opening the project.

#include "app/model/document/DocumentProjectContext.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/preview/PixovaTrackView.h"
#include "app/preview/PlayPreviewView.h"
#include "app/sound/NullSoundOutput.h"
#include "app/sound/SoundEngine.h"
#include "bench/preview/BenchApplication.h"
#include "bench/preview/RealPlayCount.h"
#include "bench/preview/ReferenceProject.h"
#include "platform/foundation/HeapTuning.h"

#include <QtCore/QEventLoop>
#include <QtCore/QTimer>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

constexpr double kFps = 30;

// The reference project at 1920 x 1080, written once, opened in the store
// at preview scale `scale`.
std::shared_ptr<VideoDataManager> referenceProject(double scale)
{
    auto project = std::make_shared<VideoDataManager>(ReferenceProject::fullHd().projectFolder);
    project->setScale(float(scale));
    project->resetPlayDuration();
    OVQuibletManager::defaultManager().setCurrentVideo(project);
    GeneralModel::shared().setOpenProject(project->projectContext());
    return project;
}

// The pane leaves a margin around the canvas.
struct PaneOnProject {
    explicit PaneOnProject(double scale)
        : project(referenceProject(scale))
        , pane(PixovaTrackView::factory(&engine), nullptr, &engine)
    {
        pane.resize(int(1920 * scale) + 40, int(1080 * scale) + 40);
        pane.showPreview();
        pane.show();
        pane.setVideoDataManger(project);
    }

    SoundEngine engine{std::make_unique<NullSoundOutput>(), SoundEngine::Pumping::Manual};
    std::shared_ptr<VideoDataManager> project;
    PlayPreviewView pane;
};

void BM_StackStep(benchmark::State &state)
{
    ensureBenchApplication();
    platform::retainFreedHeapForDrawing();
    PaneOnProject setup(double(state.range(0)) / 100);
    QEventLoop loop;
    TrackFramesDrawn drawn(setup.pane, [&loop](double) { loop.quit(); });
    int index = 0;
    for (auto _ : state) {
        const double time = double(1 + index++ % 299) / kFps;
        drawn.await(time);
        setup.project->setCurrentTime(time);
        loop.exec();
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StackStep)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RealPlay10s(benchmark::State &state)
{
    ensureBenchApplication();
    platform::retainFreedHeapForDrawing();
    PaneOnProject setup(double(state.range(0)) / 100);
    double dropped = 0;
    double meanPeriod = 0;
    for (auto _ : state) {
        if (!showBeforePlay(setup.pane, *setup.project, 0)) {
            state.SkipWithError("the frame at 0 s was never drawn");
            break;
        }
        RealPlayCount count(setup.pane);
        QEventLoop loop;
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        count.start();
        setup.pane.play();
        loop.exec();
        setup.pane.stop();
        dropped = count.dropped();
        meanPeriod = count.meanPeriod();
    }
    state.counters["dropped"] = dropped;
    state.counters["tick ms"] = meanPeriod * 1000;
}
BENCHMARK(BM_RealPlay10s)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
