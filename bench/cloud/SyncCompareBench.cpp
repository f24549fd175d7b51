// The compare step of an upload over a large project: the MD5s of a few big
// media files and many small ones, read on worker threads, then the upload
// plan against a stored list that matches all but one file. While the
// workers read, the main thread runs a 1 ms timer; the worst gap between its
// ticks beyond the timer's period is the main thread's worst delay
// ("main_delay_ms", the aim is a few milliseconds however big the files).
// The project is 256 MiB by default; QUIBLET_BENCH_PROJECT_MB sets another
// size (2048 for a 2 GB project).

#include "app/cloud/CloudFileEntry.h"
#include "app/cloud/CloudSyncCompare.h"
#include "bench/cloud/RandomFile.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

constexpr int kBigFiles = 4;
constexpr int kSmallFiles = 200;
constexpr qint64 kSmallFileSize = 64 << 10;

struct Project {
    QTemporaryDir folder;
    QStringList files;
    qint64 bytes = 0;
    QList<QVariantMap> storedList;

    Project()
    {
        const qint64 megabytes = std::max(16, qEnvironmentVariableIntValue("QUIBLET_BENCH_PROJECT_MB") > 0
                                                  ? qEnvironmentVariableIntValue("QUIBLET_BENCH_PROJECT_MB")
                                                  : 256);
        const qint64 bigSize = (megabytes << 20) / kBigFiles;
        for (int i = 0; i < kBigFiles; ++i) {
            files.append(folder.filePath(QStringLiteral("clip%1.mov").arg(i)));
            writeRandomFile(files.last(), bigSize, quint32(i + 1));
            bytes += bigSize;
        }
        for (int i = 0; i < kSmallFiles; ++i) {
            files.append(folder.filePath(QStringLiteral("p%1.plist").arg(i)));
            writeRandomFile(files.last(), kSmallFileSize, quint32(100 + i));
            bytes += kSmallFileSize;
        }
        // The stored list: every file as it is but the first.
        const CloudRecordPath records(QStringLiteral("1"), folder.path());
        const auto digests = CloudSyncCompare::digestsOf(files);
        for (const QString &file : files) {
            const QString md5 = file == files.first() ? QStringLiteral("0").repeated(32) : digests.value(file);
            storedList.append(CloudFileEntry::entry(records.recordFilePath(file), md5, 0));
        }
    }
};

Project &project()
{
    static Project made;
    return made;
}

void BM_UploadCompareStep(benchmark::State &state)
{
    Project &p = project();
    const CloudRecordPath records(QStringLiteral("1"), p.folder.path());
    double worstDelayMs = 0;
    for (auto _ : state) {
        QObject context;
        QEventLoop loop;
        bool done = false;
        CloudSyncCompare::Digests digests;
        QElapsedTimer sinceTick;
        sinceTick.start();
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            worstDelayMs = std::max(worstDelayMs, double(sinceTick.nsecsElapsed()) / 1e6 - 1.0);
            sinceTick.restart();
        });
        ticker.start();
        CloudSyncCompare::computeDigests(p.files, &context, [&](CloudSyncCompare::Digests result) {
            digests = std::move(result);
            done = true;
            loop.quit();
        });
        if (!done) loop.exec();
        ticker.stop();
        const auto plan = CloudSyncCompare::uploadPlan(p.files, digests, records, p.storedList);
        if (plan.toSend.size() != 1) state.SkipWithError("the plan does not send exactly the changed file");
        benchmark::DoNotOptimize(plan);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * p.bytes);
    state.counters["main_delay_ms"] = worstDelayMs;
    state.counters["project_mb"] = double(p.bytes >> 20);
}
BENCHMARK(BM_UploadCompareStep)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
