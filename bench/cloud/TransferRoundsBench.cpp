// How the transfer queue spreads its requests: 9 uploads to the scripted
// test service, which holds every request 200 ms before answering. Three
// at a time, the list takes about three rounds (600 ms); the "rounds"
// counter is the wall time of one list over 200 ms.

#include "app/cloud/TransferQueue.h"

#include "tests/support/FakeService.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr int kFileCount = 9;
constexpr double kHoldSeconds = 0.2;

void BM_TransferQueue_NineHeldPuts(benchmark::State &state)
{
    quiblet::test::FakeService service;
    if (!service.isRunning()) {
        state.SkipWithError("the test service did not start");
        return;
    }
    service.respond({{QStringLiteral("method"), QStringLiteral("PUT")}, {QStringLiteral("delay"), kHoldSeconds}});
    QTemporaryDir dir;
    QStringList paths;
    for (int i = 0; i < kFileCount; ++i) {
        paths.append(dir.filePath(QStringLiteral("clip%1.mov").arg(i)));
        QFile file(paths.last());
        // Each file is 4096 copies of its own letter, 'a' to 'i', so no two have the same content.
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(4096, static_cast<char>('a' + i))) != 4096) {
            state.SkipWithError("cannot write the files");
            return;
        }
    }
    platform::net::S3ClientSettings settings;
    settings.endpoint = service.baseUrl();
    // Path style keeps the bucket in the URL's path instead of the host name, so requests go to
    // the test service's own address.
    settings.pathStyle = true;
    settings.bucket = QStringLiteral("quibletvideo");
    settings.credentials = {QStringLiteral("AKIDBENCH"), QStringLiteral("bench-secret"), QStringLiteral("bench-token")};
    const auto client = std::make_shared<const platform::net::S3Client>(settings);

    double seconds = 0;
    for (auto _ : state) {
        TransferQueue queue(client);
        // The object key is a fixed prefix and the bare file name, as in "bench/77/clip0.mov".
        queue.setKeyFunction([](const QString &path) { return QStringLiteral("bench/77/") + QFileInfo(path).fileName(); });
        queue.uploadFiles(paths);
        bool success = false;
        QEventLoop loop;
        // Connected before start(), so the signal cannot be missed. The lambda writes to locals of
        // this iteration, and `loop` as the context ends the connection when it goes.
        QObject::connect(&queue, &TransferQueue::finished, &loop, [&](bool ok, const QStringList &) {
            success = ok;
            loop.quit();
        });
        // The clock starts after the queue is set up, so `seconds` sums only the time from start()
        // to the finished signal.
        const auto start = std::chrono::steady_clock::now();
        queue.start();
        loop.exec();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!success) {
            state.SkipWithError("the uploads failed");
            // Leaves the loop by hand, since SkipWithError alone does not end a range-based one.
            return;
        }
    }
    // kAvgIterations divides by the number of iterations: 5 lists taking 3.05 s in all give 15.25
    // holds, shown as 3.05 rounds. Uploads sent one by one would show about 9.
    state.counters["rounds"] = benchmark::Counter(seconds / kHoldSeconds, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TransferQueue_NineHeldPuts)->Name("TransferQueue/NinePutsHeld200ms")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // The queue reports on the main thread's event loop.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
