// My Media over 2,000 library entries (1,000 videos, 600 pictures, 400
// sounds: hard links to three small files made by ffmpeg): the time to the
// list's first paint and the main thread's longest stall until every length
// and picture arrived, beside a synchronous build that makes every source
// record and its thumbnail on the main thread. Aim: stall within 50 ms.
// QUIBLET_MEDIA_BENCH_FILES sets the count.

#include "app/library/media/SourceLibraryModel.h"
#include "app/library/media/SourceLibraryView.h"
#include "app/model/document/DocumentProjectContext.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/sources/OVImageSource.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/OVVideoSource.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/render/FFmpegSourceMediaServices.h"
#include "bench/library/StallWatch.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

int fileCount()
{
    const int count = qEnvironmentVariableIntValue("QUIBLET_MEDIA_BENCH_FILES");
    return count > 0 ? count : 2000;
}

bool run(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + arguments);
    return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The library entries, made once per process: half videos, 30 % pictures,
// 20 % sounds.
QStringList mediaFiles()
{
    // Removed when the process ends (a leaked folder kept gigabytes).
    static QTemporaryDir holder;
    static QTemporaryDir *folder = &holder;
    static const QStringList files = [] {
        const QString video = folder->filePath(QStringLiteral("clip.mp4"));
        const QString picture = folder->filePath(QStringLiteral("photo.jpg"));
        const QString sound = folder->filePath(QStringLiteral("sound.m4a"));
        run({"-f", "lavfi", "-i", "testsrc=size=1280x720:rate=30:duration=3", "-pix_fmt", "yuv420p", video});
        run({"-f", "lavfi", "-i", "testsrc=size=3000x2000", "-frames:v", "1", picture});
        run({"-f", "lavfi", "-i", "sine=frequency=440:duration=60", sound});
        QStringList made;
        const int count = fileCount();
        for (int i = 0; i < count; ++i) {
            const double share = double(i) / count;
            const QString &original = share < 0.5 ? video : (share < 0.8 ? picture : sound);
            const QString path = folder->filePath(QStringLiteral("m%1.%2").arg(i, 4, 10, QLatin1Char('0')).arg(QFileInfo(original).suffix()));
            QFile::link(original, path);
            made << path;
        }
        return made;
    }();
    return files;
}

std::shared_ptr<VideoDataManager> projectWithLibrary(OVQuibletManager &store)
{
    auto project = store.createNewProject();
    for (const QString &path : mediaFiles()) project->addToLibrary(path);
    return project;
}

// Calls back at each paint of the watched widget.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(std::function<void()> painted) : m_painted(std::move(painted)) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) m_painted();
        return false;
    }

private:
    std::function<void()> m_painted;
};

void BM_MyMediaOnThePool(benchmark::State &state)
{
    OVQuibletManager store;
    projectWithLibrary(store);
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        SourceLibraryView view(nullptr, &store);
        double firstPaint = -1;
        PaintWatch painted([&] {
            if (firstPaint < 0) firstPaint = clock.nsecsElapsed() / 1e6;
        });
        view.tableView()->viewport()->installEventFilter(&painted);
        view.resize(320, 800);
        view.show();
        StallWatch watch;
        while (view.model()->probes().pending() > 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.counters["first_paint_ms"] = firstPaint;
        state.counters["worst_stall_ms"] = double(watch.worst);
        state.counters["all_arrived_ms"] = clock.nsecsElapsed() / 1e6;
    }
    state.counters["entries"] = double(fileCount());
}
BENCHMARK(BM_MyMediaOnThePool)->Unit(benchmark::kMillisecond)->Iterations(1);

// Every record made, probed and thumbnailed on the main thread, as a list
// built synchronously would.
void BM_SynchronousBuild(benchmark::State &state)
{
    OVQuibletManager store;
    const auto project = projectWithLibrary(store);
    const OVSource::ProjectContextPtr context = project->projectContext();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        size_t pictures = 0;
        for (const QString &path : mediaFiles()) {
            const auto source = OVSource::sourceWithFilePath(path, context);
            if (auto *image = dynamic_cast<OVImageSource *>(source.get())) pictures += image->thumbnailImage().isNull() ? 0 : 1;
            benchmark::DoNotOptimize(source->duration());
        }
        state.counters["stall_ms"] = clock.nsecsElapsed() / 1e6;
        state.counters["pictures"] = double(pictures);
    }
}
BENCHMARK(BM_SynchronousBuild)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    for (const char *variable : {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"})
        qputenv(variable, home.path().toUtf8() + "/" + variable);
    QApplication app(argc, argv);
    FFmpegSourceMediaServices::install();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
