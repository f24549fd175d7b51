// The project store over many projects: opening it (listing every project,
// opening one) for 1, 30 and 300 projects, with the heap the store holds
// once open; and saving a project with two full-HD sketches, unchanged and
// changed. Opening should grow with the project count only by what a list
// shows of each project.

#include "app/model/document/VideoDataManager.h"
#include "app/model/sources/OVImageSource.h"
#include "app/model/store/OVQuibletManager.h"
#include "platform/foundation/FileJob.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>
#include <QtGui/QImage>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <map>
#include <memory>

namespace {

constexpr int kSourcesPerProject = 24;

// Bytes the heap holds now.
double heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

// Resident memory of the process in bytes.
double residentMemory()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096 : 0;
}

// A project of pictures, animations, clips and texts.
QVariantMap projectFile(int project)
{
    QVariantList sources;
    for (int i = 0; i < kSourcesPerProject; ++i) {
        const int kind = i % 4;
        QVariantMap entry{{QStringLiteral("sourceID"), QStringLiteral("S%1-%2").arg(project).arg(i)},
                          {QStringLiteral("startTime"), 2.0 * i},
                          {QStringLiteral("duration"), 2.0},
                          {QStringLiteral("baseFrame"), QStringLiteral("{{0, 0}, {1920, 1080}}")}};
        if (kind == 0) {
            entry.insert(QStringLiteral("type"), 1);
            entry.insert(QStringLiteral("filePath"), QStringLiteral("/media/clip_%1.mov").arg(i));
            entry.insert(QStringLiteral("audioFilePath"), QStringLiteral("/cache/clip_%1.mp4").arg(i));
            entry.insert(QStringLiteral("speed"), 1.0);
        } else if (kind == 1 || kind == 2) {
            entry.insert(QStringLiteral("type"), 2);
            entry.insert(QStringLiteral("imageType"), kind == 1 ? 2 : 0);
            entry.insert(QStringLiteral("isGif"), kind == 2);
            entry.insert(QStringLiteral("filePath"), QStringLiteral("/media/picture_%1.%2").arg(i).arg(kind == 2 ? "gif" : "png"));
        } else {
            entry.insert(QStringLiteral("type"), 4);
            entry.insert(QStringLiteral("text"), QStringLiteral("Caption %1").arg(i));
        }
        sources.append(entry);
    }
    return {{QStringLiteral("sources"), sources},
            {QStringLiteral("frameRate"), QStringLiteral("30")},
            {QStringLiteral("videoSize"), QStringLiteral("{1920, 1080}")},
            {QStringLiteral("playDuration"), 48.0},
            {QStringLiteral("projectId"), QStringLiteral("2612162315%1").arg(project)}};
}

// A library folder with `count` projects, made once per count.
QString libraryWith(int count)
{
    static std::map<int, std::unique_ptr<QTemporaryDir>> made;
    auto &dir = made[count];
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        for (int p = 0; p < count; ++p) {
            const QString folder = dir->filePath(QStringLiteral("Quiblet/P%1").arg(p, 4, 10, QLatin1Char('0')));
            QDir().mkpath(folder);
            platform::PropertyList::writeFile(folder + QStringLiteral("/quiblet.plist"), projectFile(p));
        }
    }
    return dir->path();
}

void settle()
{
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
}

void BM_OpenStore(benchmark::State &state)
{
    const int count = int(state.range(0));
    qputenv("XDG_DATA_HOME", QFile::encodeName(libraryWith(count)));
    platform::UserDefaults::standard().setObject(QStringLiteral("lastOpenProject"), QStringLiteral("P0000"));
    double heap = 0;
    double resident = 0;
    double residentOpen = 0;
    for (auto _ : state) {
        state.PauseTiming();
        settle();
        const double heapBefore = heapInUse();
        const double residentBefore = residentMemory();
        state.ResumeTiming();
        auto store = std::make_unique<OVQuibletManager>();
        benchmark::DoNotOptimize(store->videoProjects().size());
        state.PauseTiming();
        settle();
        heap = heapInUse() - heapBefore;
        residentOpen = residentMemory();
        resident = residentOpen - residentBefore;
        store.reset();
        settle();
        state.ResumeTiming();
    }
    state.counters["projects"] = count;
    state.counters["heap_kB"] = heap / 1024;
    state.counters["heap_kB_per_project"] = heap / 1024 / count;
    state.counters["resident_growth_kB"] = resident / 1024;
    // The whole process with the store open; compare runs of one count
    // each (--benchmark_filter=BM_OpenStore/300), as the heap is reused.
    state.counters["resident_kB"] = residentOpen / 1024;
}
BENCHMARK(BM_OpenStore)->Arg(1)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);

// A project with two full-HD sketches, saved once.
struct SketchProject {
    QTemporaryDir dir;
    std::unique_ptr<VideoDataManager> project;
    std::vector<std::shared_ptr<OVImageSource>> sketches;
    QImage pictures[2];

    SketchProject()
    {
        QDir().mkpath(dir.filePath(QStringLiteral("Sketches")));
        project = std::make_unique<VideoDataManager>(dir.filePath(QStringLiteral("Sketches")));
        for (int i = 0; i < 2; ++i) {
            pictures[i] = QImage(1920, 1080, QImage::Format_ARGB32_Premultiplied);
            pictures[i].fill(QColor(40 * i, 90, 200, 180));
        }
        for (int i = 0; i < 2; ++i) {
            auto sketch = OVImageSource::init();
            sketch->setImageType(OVImageSource::ImageSketch);
            sketch->setImage(pictures[i]);
            project->addSource(sketch);
            sketches.push_back(sketch);
        }
        project->setNeedSave(true);
        project->save();
    }
    // Both sketches get a new picture, as after painting.
    void paint(int round)
    {
        for (int i = 0; i < 2; ++i) sketches[size_t(i)]->setImage(pictures[(i + round) % 2]);
        project->setNeedSave(true);
    }
};

void BM_SaveTwoSketchesUnchanged(benchmark::State &state)
{
    SketchProject sketches;
    for (auto _ : state) benchmark::DoNotOptimize(sketches.project->save());
}
BENCHMARK(BM_SaveTwoSketchesUnchanged)->Unit(benchmark::kMillisecond);

// After painting both: saved on this thread (0), or what a background save
// costs the main thread (1: until it returns; the writing goes on on a
// worker and is waited for outside the measure).
void BM_SaveTwoSketchesChanged(benchmark::State &state)
{
    const bool background = state.range(0) == 1;
    SketchProject sketches;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sketches.paint(++round);
        state.ResumeTiming();
        if (!background) {
            benchmark::DoNotOptimize(sketches.project->save());
            continue;
        }
        auto job = sketches.project->saveInBackground();
        state.PauseTiming();
        job->waitForFinished();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SaveTwoSketchesChanged)->ArgName("background")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
