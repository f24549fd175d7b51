// What the look picker and the clip overlay pay on llvmpipe under Xvfb:
// the twenty look thumbnails of a 400 x 225 starting picture (the whole
// refresh of the picker, cells included, until every thumbnail is back
// from the processing queue), one tick of a cell preview until its frame is
// back, and the overlay's still frame of a 1080p clip frame with a look.

#include "app/model/document/VideoDataManager.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/sources/OVVideoSource.h"
#include "app/preview/ClipStillFrame.h"
#include "app/preview/FilterCellItem.h"
#include "app/preview/FilterListView.h"
#include "bench/preview/BenchApplication.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

QImage picture(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, (x + y) & 0xFF));
    return image;
}

// Turns the event loop until every cell shows the picture it asked for.
void waitForPictures(const std::vector<FilterCellItem *> &cells)
{
    while (std::any_of(cells.begin(), cells.end(), [](const FilterCellItem *cell) { return cell->isImagePending(); }))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void BM_LookThumbnails400x225(benchmark::State &state)
{
    ensureBenchApplication();
    FilterListView list(nullptr);
    const QImage start = picture(400, 225);
    for (auto _ : state) {
        list.refresh(start);
        waitForPictures(list.cells());
        benchmark::DoNotOptimize(list.cells().back()->image());
    }
    state.SetItemsProcessed(state.iterations() * LookEntry::kCount);
}
BENCHMARK(BM_LookThumbnails400x225)->Unit(benchmark::kMillisecond);

void BM_CellPreviewTick(benchmark::State &state)
{
    ensureBenchApplication();
    QTemporaryDir folder;
    const auto project = std::make_shared<VideoDataManager>(folder.path());
    const auto clip = OVVideoSource::init();
    QVariantList frames;
    for (int i = 0; i < 4; ++i)
        frames.append(QVariantMap{{QStringLiteral("image"), picture(400, 225)}});
    clip->setThumbnailsArray(frames);
    project->setCurrentSource(clip);
    FilterListView list(project);
    list.refresh(picture(400, 225));
    waitForPictures(list.cells());
    FilterCellItem *cell = list.cells().at(15);
    for (auto _ : state) {
        // Each tick shows the strip's first frame through the cell's look.
        cell->preperPlay();
        cell->timerAction();
        waitForPictures({cell});
        benchmark::DoNotOptimize(cell->image());
    }
}
BENCHMARK(BM_CellPreviewTick)->Unit(benchmark::kMicrosecond);

void BM_StillFrame1080p(benchmark::State &state)
{
    ensureBenchApplication();
    const std::shared_ptr<OVSource> clip = OVVideoSource::init();
    clip->parameter()->setIsSupportFilter(true);
    clip->parameter()->setFilterType(int(state.range(0)));
    const QImage frame = picture(1920, 1080);
    for (auto _ : state)
        benchmark::DoNotOptimize(ClipStillFrame::videoFrame(frame, clip, 3));
}
BENCHMARK(BM_StillFrame1080p)->Arg(0)->Arg(7)->Arg(16)->Unit(benchmark::kMillisecond);

} // namespace
