// The local project list over 500 projects, each with a full-HD picture
// clip: the store's load (time, resident memory); the list made, reloaded
// and painted against a plain QListWidget of the same names painted in the
// same run (the ratio should stay at 3 or below); the main thread's worst
// gap while the pictures in view arrive (aim 20 ms or less) with the
// decodes started (aim: rows in view + 10 or fewer); and the worst step of
// a full scroll. QUIBLET_FILE_LIST_PROJECTS sets the count (500).

#include "app/cloud/views/FileListView.h"
#include "app/cloud/views/FileTableCell.h"
#include "app/cloud/views/ProjectRowPictures.h"
#include "app/member/OVServer.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/sources/OVImageSource.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/shell/widgets/RecyclingListView.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QScrollBar>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

int projectCount()
{
    const int count = qEnvironmentVariableIntValue("QUIBLET_FILE_LIST_PROJECTS");
    return count > 0 ? count : 500;
}

double residentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096 / (1024.0 * 1024.0) : 0;
}

// The projects folder, filled once per process.
void fillProjects()
{
    static bool filled = false;
    if (filled) return;
    filled = true;
    const QString projects = OVQuibletManager::projectsDirectory();
    QDir().mkpath(projects);
    QImage picture(1920, 1080, QImage::Format_RGB32);
    picture.fill(QColor(40, 120, 200));
    const QString first = projects + QStringLiteral("/clip-source.png");
    picture.save(first);
    for (int i = 0; i < projectCount(); ++i) {
        const QString folder = projects + QStringLiteral("/P%1").arg(i, 3, 10, QLatin1Char('0'));
        QDir().mkpath(folder);
        QFile::copy(first, folder + QStringLiteral("/clip.png"));
        VideoDataManager project(folder);
        auto clip = OVImageSource::initWithFilePath(folder + QStringLiteral("/clip.png"));
        clip->setImageType(OVImageSource::ImageTrack);
        project.addSource(clip);
        project.setNeedSave(true);
        project.save();
    }
    QFile::remove(first);
    // Making the projects read each picture in the background: let that
    // finish before anything is measured.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
}

void runEventsFor(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void BM_StoreLoad(benchmark::State &state)
{
    fillProjects();
    const double before = residentMegabytes();
    double grown = 0;
    for (auto _ : state) {
        auto store = std::make_unique<OVQuibletManager>();
        benchmark::DoNotOptimize(store->videoProjects().size());
        grown = residentMegabytes() - before;
    }
    state.counters["projects"] = projectCount();
    state.counters["resident_MB"] = residentMegabytes();
    state.counters["grown_MB"] = grown;
}
BENCHMARK(BM_StoreLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ListMadeReloadedPainted(benchmark::State &state)
{
    fillProjects();
    OVQuibletManager store;
    OVServer server;
    QStringList names;
    for (const auto &project : store.videoProjects()) names << project->projectName();
    double listSeconds = 0;
    double plainSeconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        {
            FileListView list(store, server);
            list.resize(320, 800);
            list.reloadData();
            benchmark::DoNotOptimize(list.grab());
        }
        listSeconds += timer.nsecsElapsed() / 1e9;
        timer.restart();
        {
            QListWidget plain;
            plain.resize(320, 800);
            plain.addItems(names);
            benchmark::DoNotOptimize(plain.grab());
        }
        plainSeconds += timer.nsecsElapsed() / 1e9;
    }
    state.counters["list_ms"] = 1000 * listSeconds / double(state.iterations());
    state.counters["plain_ms"] = 1000 * plainSeconds / double(state.iterations());
    state.counters["ratio"] = plainSeconds > 0 ? listSeconds / plainSeconds : 0;
}
BENCHMARK(BM_ListMadeReloadedPainted)->Unit(benchmark::kMillisecond);

void BM_PicturesArriveAndScroll(benchmark::State &state)
{
    fillProjects();
    OVQuibletManager store;
    OVServer server;
    double worstGap = 0;
    double worstStep = 0;
    int decodes = 0;
    int inView = 0;
    for (auto _ : state) {
        QWidget window;
        window.resize(320, 800);
        auto *list = new FileListView(store, server, &window);
        list->setGeometry(window.rect());
        window.show();
        // Pictures are asked for by rows in view; the clock starts once the
        // window is on screen and first painted.
        while (!window.windowHandle() || !window.windowHandle()->isExposed())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        window.repaint();
        // A timer ticking every millisecond shows how long the main thread
        // was held while the pictures in view arrive.
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        qint64 gap = 0;
        QTimer ticker;
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            gap = std::max(gap, clock.elapsed() - last);
            last = clock.elapsed();
        });
        ticker.start();
        const auto range = list->tableView()->visibleRange();
        const int first = range.first;
        const int lastRow = range.second;
        inView = lastRow - first + 1;
        const auto allShown = [&] {
            for (int row = first; row <= lastRow; ++row) {
                FileTableCell *cell = list->cellAt(row);
                if (!cell || cell->shownPicture().isNull()) return false;
            }
            return true;
        };
        QElapsedTimer limit;
        limit.start();
        while (!allShown() && limit.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        runEventsFor(50);
        ticker.stop();
        worstGap = std::max(worstGap, double(gap));
        decodes = list->pictures()->decodesStarted();

        // A full scroll, a page at a time, each step painted.
        QScrollBar *bar = list->tableView()->verticalScrollBar();
        for (int value = 0; value <= bar->maximum(); value += bar->pageStep()) {
            QElapsedTimer step;
            step.start();
            bar->setValue(value);
            list->tableView()->viewport()->repaint();
            worstStep = std::max(worstStep, step.nsecsElapsed() / 1e6);
        }
    }
    state.counters["worst_gap_ms"] = worstGap;
    state.counters["decodes_started"] = decodes;
    state.counters["rows_in_view"] = inView;
    state.counters["worst_scroll_step_ms"] = worstStep;
}
BENCHMARK(BM_PicturesArriveAndScroll)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    // A private home: the store reads and writes the projects folder there.
    QTemporaryDir home;
    for (const char *variable : {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"})
        qputenv(variable, home.path().toUtf8() + "/" + variable);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
