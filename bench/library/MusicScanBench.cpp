// The Music folder's scan over 2,000 files (copies of three-minute mp3,
// m4a, flac, ogg and wav files made by ffmpeg, over 20 folders): files read
// a second on the scan's two workers, the main thread's longest stall while
// the scan runs, and the time the system Python with mutagen takes to read
// the same tags and lengths (aim: the scan within 5 times mutagen's time,
// the stall within 50 ms). QUIBLET_MUSIC_BENCH_FILES sets the count.

#include "app/library/music/SystemSourceLibrary.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

// Tone files are encoded once per format and copied into a folder tree, which one scan and then
// one Python process read in turn. The scan reports through callbacks while the main thread keeps
// turning its event loop, and a 1 ms timer on that same loop measures how long it was held up.
// Both timings become counters, with their ratio. main redirects the home variables to a temporary
// directory before the application object exists.
int fileCount()
{
    // An unset or non-numeric variable reads as 0, so it falls back to the default just as a
    // negative count does.
    const int count = qEnvironmentVariableIntValue("QUIBLET_MUSIC_BENCH_FILES");
    return count > 0 ? count : 2000;
}

bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // The order matters: the exit code means something only after the process has finished and did
    // so normally. A program that cannot start, or runs past ten minutes, gives false.
    return process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The music folder, made once per process.
QString musicFolder()
{
    // Removed when the process ends (a leaked folder kept gigabytes).
    static QTemporaryDir holder;
    // The static initialiser runs on the first call only; later calls just rebuild the path.
    static QTemporaryDir *folder = [] {
        QTemporaryDir *made = &holder;
        const QString originals = made->filePath(QStringLiteral("originals"));
        QDir().mkpath(originals);
        const QStringList formats{"mp3", "m4a", "flac", "ogg", "wav"};
        for (const QString &format : formats) {
            // Length sets the disk use: a mono 16-bit wav takes 180 * 22050 * 2 bytes, about 7.9
            // MB, so 400 of them need about 3.2 GB.
            QStringList arguments{"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=180:sample_rate=22050",
                                  "-metadata", "artist=Bench " + format, "-ac", "1"};
            // Names the codec so the ogg files hold Vorbis whatever default the ffmpeg build has
            // for that container.
            if (format == "ogg") arguments << "-c:a" << "libvorbis";
            arguments << originals + "/tone." + format;
            run(QStringLiteral("ffmpeg"), arguments);
        }
        const QString music = made->filePath(QStringLiteral("Music"));
        for (int i = 0; i < fileCount(); ++i) {
            const QString format = formats[i % formats.size()];
            // As 5 divides 20, a folder holds a single format: i = 7 and i = 27 both go to
            // folder07 as flac, the latter as track0027.flac.
            const QString sub = music + QStringLiteral("/folder%1").arg(i % 20, 2, 10, QLatin1Char('0'));
            QDir().mkpath(sub);
            QFile::copy(originals + "/tone." + format, sub + QStringLiteral("/track%1.").arg(i, 4, 10, QLatin1Char('0')) + format);
        }
        return made;
    }();
    return folder->filePath(QStringLiteral("Music"));
}

void BM_MusicScan(benchmark::State &state)
{
    // Fetched before the timed loop, so encoding and copying stay out of the scan's figures.
    const QString folder = musicFolder();
    double scanSeconds = 0;
    qint64 worstStall = 0;
    size_t records = 0;
    for (auto _ : state) {
        SystemSourceLibrary library;
        library.setMusicFolder(folder);
        bool done = false;
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        QTimer ticker;
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            // A gap includes the timer's own interval, so an idle loop already shows about 1 ms.
            worstStall = std::max(worstStall, clock.elapsed() - last);
            last = clock.elapsed();
        });
        ticker.start();
        // The callbacks hold references to this iteration's locals, so the loop below must not
        // leave the scope before done is set.
        library.load([](int) {}, [&](const std::vector<MusicRecord> &found) {
            records = found.size();
            done = true;
        });
        while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        scanSeconds += clock.nsecsElapsed() / 1e9;
    }
    const double perScan = scanSeconds / double(state.iterations());

    QElapsedTimer mutagenClock;
    mutagenClock.start();
    // The folder arrives as sys.argv[1]. The measured time includes starting the interpreter and
    // importing mutagen.
    const bool mutagenRan = run(QStringLiteral("/usr/bin/python3"),
                                {"-c",
                                 "import os, sys, mutagen\n"
                                 "n = 0\n"
                                 "for root, dirs, files in os.walk(sys.argv[1]):\n"
                                 "    for f in files:\n"
                                 "        m = mutagen.File(os.path.join(root, f), easy=True)\n"
                                 "        if m is not None:\n"
                                 "            (m.get('artist') or [''])[0]; m.info.length; n += 1\n",
                                 folder});
    const double mutagenSeconds = mutagenClock.nsecsElapsed() / 1e9;

    state.counters["files"] = double(fileCount());
    state.counters["records"] = double(records);
    state.counters["files_per_second"] = perScan > 0 ? fileCount() / perScan : 0;
    state.counters["worst_stall_ms"] = double(worstStall);
    // -1 marks a failed Python run, here and in the ratio. With a 4 s scan and 2 s for mutagen the
    // ratio is 2.
    state.counters["mutagen_s"] = mutagenRan ? mutagenSeconds : -1;
    state.counters["scan_s"] = perScan;
    state.counters["ratio_to_mutagen"] = mutagenRan && mutagenSeconds > 0 ? perScan / mutagenSeconds : -1;
}
BENCHMARK(BM_MusicScan)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    // Child processes inherit these values too.
    for (const char *variable : {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"})
        qputenv(variable, home.path().toUtf8() + "/" + variable);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
