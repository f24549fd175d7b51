// A sticker pack page of 60 motion stickers (GIFs made by ffmpeg, 240 px,
// 20 frames each, and their stills): the main thread's longest stall from
// opening the page until every picture arrived, beside the time to decode
// the same GIFs on the main thread in the same run. Aim: a stall of at
// most 50 ms and at most a tenth of that decode time.

#include "app/library/stickers/StampDetailItem.h"
#include "app/library/stickers/StampDetailView.h"
#include "app/library/stickers/StampManager.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/shell/widgets/GIFImageView.h"
#include "bench/library/StallWatch.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>

#include <benchmark/benchmark.h>

namespace {

constexpr int kStickers = 60;
const QString kPack = QStringLiteral("bench");

bool run(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + arguments);
    return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The motion pack in the manager's pack folder, made once per process:
// one GIF and its still copied 60 times (each a file of its own).
bool makePack(const QString &packFolder)
{
    const QString pack = packFolder + QLatin1Char('/') + kPack;
    if (!QDir().mkpath(pack + QStringLiteral("/Gif")) || !QDir().mkpath(pack + QStringLiteral("/Thumbnail"))) return false;
    const QString gif = pack + QStringLiteral("/source.gif.tmp");
    const QString still = pack + QStringLiteral("/source.png.tmp");
    if (!run({"-f", "lavfi", "-i", "testsrc2=size=240x240:rate=10:duration=2", "-f", "gif", "-loop", "0", gif})
        || !run({"-f", "lavfi", "-i", "testsrc2=size=240x240", "-frames:v", "1", "-f", "image2", "-c:v", "png", still}))
        return false;
    for (int k = 1; k <= kStickers; ++k) {
        const QString name = QStringLiteral("%1-%2").arg(kPack).arg(k, 2, 10, QLatin1Char('0'));
        if (!QFile::copy(gif, pack + QStringLiteral("/Gif/") + name + QStringLiteral(".gif"))
            || !QFile::copy(still, pack + QStringLiteral("/Thumbnail/") + name + QStringLiteral(".png")))
            return false;
    }
    return QFile::remove(gif) && QFile::remove(still);
}

bool allArrived(const StampDetailView &page)
{
    for (StampDetailItem *item : page.items())
        if (item->iconImageView()->isDecoding() || item->isThumbnailLoading()) return false;
    return true;
}

void BM_MotionStickerPage(benchmark::State &state)
{
    StampManager manager;
    if (!makePack(manager.filePath())) {
        state.SkipWithError("ffmpeg could not make the stickers");
        return;
    }
    manager.loadCacheStampSource();
    if (manager.categories().isEmpty() || !manager.isGifCategories(kPack)) {
        state.SkipWithError("the pack is not listed");
        return;
    }
    OVQuibletManager store;
    for (auto _ : state) {
        // The same GIFs decoded on the main thread, as a synchronous page would.
        QElapsedTimer decode;
        decode.start();
        quint64 frames = 0;
        for (qint64 k = 1; k <= kStickers; ++k) {
            GIFImageView view;
            view.setPath(manager.gifPathOfCategories(kPack, k));
            frames += view.count();
        }
        const double decodeMs = decode.nsecsElapsed() / 1e6;

        // A running program has shown windows before it opens a page; the
        // first window's one-off costs (fonts, the style) stay out of the
        // figure.
        {
            QScrollArea earlier;
            auto *content = new QPushButton(QStringLiteral("earlier window"));
            content->setMinimumSize(100, 2000);
            earlier.setWidget(content);
            earlier.show();
            QCoreApplication::processEvents();
        }
        QElapsedTimer clock;
        clock.start();
        StallWatch watch;
        StampDetailView page(manager, nullptr, &store);
        page.resize(300, 700);
        page.setCurrentData(manager.categories().first());
        page.show();
        while (!allArrived(page)) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::processEvents();
        state.counters["worst_stall_ms"] = double(watch.worst);
        state.counters["all_arrived_ms"] = clock.nsecsElapsed() / 1e6;
        state.counters["main_thread_decode_ms"] = decodeMs;
        state.counters["stall_share_of_decode"] = decodeMs > 0 ? double(watch.worst) / decodeMs : 0;
        state.counters["frames"] = double(frames);
        state.counters["stickers"] = double(page.items().size());
    }
}
BENCHMARK(BM_MotionStickerPage)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    for (const char *variable : {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR"})
        qputenv(variable, home.path().toUtf8() + "/" + variable);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
