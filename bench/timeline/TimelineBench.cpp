// The timeline with a project of 1,000 text layers in a 1029-point time
// area: rebuilding every row (bars, headers, the retired views deleted),
// and the reaction to one playback tick's current time. "x track tick" is
// each figure divided by one track tick of the preview at 960 x 540,
// measured first in the same run; the tick reaction is meant to stay below
// 0.1 of it.

#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVTextSource.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/timeline/view/TimeLineView.h"
#include "bench/preview/BenchApplication.h"
#include "bench/preview/TrackTick.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kLayers = 1000;
constexpr int kTimeAreaWidth = 1029;

double trackTickNs()
{
    static const double ns = [] {
        TrackTick track;
        return track.measure(30);
    }();
    return ns;
}

struct Timeline {
    QTemporaryDir folder;
    std::shared_ptr<VideoDataManager> project;
    std::unique_ptr<TimeLineView> view;

    Timeline()
    {
        ensureBenchApplication();
        project = std::make_shared<VideoDataManager>(folder.path());
        for (int i = 0; i < kLayers; ++i) {
            auto layer = OVTextSource::init();
            layer->setStartTime(0.5 * (i % 100));
            layer->setDuration(3);
            project->insertSource(layer, i, 1);
        }
        project->resetPlayDuration();
        OVQuibletManager::defaultManager().setCurrentVideo(project);
        view = std::make_unique<TimeLineView>();
        view->resize(kTimeAreaWidth + TimeLineView::kHeaderColumnWidth, 420);
        view->setVideoData(project);
        view->thumbanilBarIsShow(true);
        view->show();
    }
    ~Timeline()
    {
        view.reset();
        OVQuibletManager::defaultManager().setCurrentVideo(nullptr);
    }
};

void reportRatio(benchmark::State &state, const QElapsedTimer &timer)
{
    const double perIteration = double(timer.nsecsElapsed()) / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["x track tick"] = perIteration / trackTickNs();
    state.counters["track tick ms"] = trackTickNs() / 1e6;
}

void BM_RebuildRows1000(benchmark::State &state)
{
    trackTickNs();
    Timeline timeline;
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        timeline.view->setShowType(128);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    reportRatio(state, timer);
}
BENCHMARK(BM_RebuildRows1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlaybackTickReaction1000(benchmark::State &state)
{
    trackTickNs();
    Timeline timeline;
    GeneralModel::shared().setIsVideoPlaying(true);
    double time = 0;
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        time += 1.0 / 30;
        if (time > timeline.project->playDuration()) time = 0;
        timeline.project->setCurrentTime(time);
    }
    reportRatio(state, timer);
    GeneralModel::shared().setIsVideoPlaying(false);
}
BENCHMARK(BM_PlaybackTickReaction1000)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
