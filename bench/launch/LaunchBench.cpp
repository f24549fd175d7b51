// From exec to the editor window on screen and the editor answering (its
// single-instance socket takes a "reopen"), with 0 and with 300 stored
// projects in a fresh home, against a bare Qt window program launched the
// same way in the same run (counter "ratio"; the target is at most 2 with
// 300 projects). Needs a display (run under xvfb-run) and xdotool.

#include "app/model/document/VideoDataManager.h"
#include "app/shell/launch/SingleInstance.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

namespace {

QString sibling(const QString &name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
}

QProcessEnvironment homeEnvironment(const QTemporaryDir &home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
    return environment;
}

bool windowShown(qint64 pid)
{
    QProcess search;
    search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                             QString::number(pid), QStringLiteral("--name"), QStringLiteral("^Quiblet$")});
    search.waitForFinished(2000);
    return !search.readAllStandardOutput().trimmed().isEmpty();
}

// Seconds from start until the window shows (and, for the editor, until it
// answers a reopen through its socket).
double launchSeconds(const QString &program, const QTemporaryDir &home, bool editor)
{
    QProcess process;
    const QProcessEnvironment environment = homeEnvironment(home);
    process.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    process.waitForStarted();
    while (!windowShown(process.processId()) && clock.elapsed() < 60000) QThread::msleep(5);
    if (editor) {
        // The socket of the child's own configuration folder.
        const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", environment.value(QStringLiteral("XDG_CONFIG_HOME")).toUtf8());
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        qunsetenv("XDG_RUNTIME_DIR");
        const QByteArray cache = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", environment.value(QStringLiteral("XDG_CACHE_HOME")).toUtf8());
        while (!SingleInstance::sendToRunning("reopen", 200) && clock.elapsed() < 60000) QThread::msleep(5);
        qputenv("XDG_CONFIG_HOME", saved);
        qputenv("XDG_RUNTIME_DIR", runtime);
        qputenv("XDG_CACHE_HOME", cache);
    }
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    process.kill();
    process.waitForFinished(5000);
    return seconds;
}

void storeProjects(const QTemporaryDir &home, int count)
{
    const QString projects = home.filePath(QStringLiteral(".local/share/Quiblet"));
    for (int index = 0; index < count; ++index) {
        const QString folder = projects + QStringLiteral("/Project %1").arg(index);
        QDir().mkpath(folder);
        VideoDataManager project(folder);
        project.setVideoSize(QSizeF(1920, 1080));
        project.setNeedSave(true);
        project.save();
    }
}

void BM_LaunchToAnsweringWindow(benchmark::State &state)
{
    const int projects = int(state.range(0));
    double editor = 0, bare = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir home;
        storeProjects(home, projects);
        QTemporaryDir bareHome;
        state.ResumeTiming();
        editor += launchSeconds(sibling(QStringLiteral("quiblet")), home, true);
        state.PauseTiming();
        bare += launchSeconds(sibling(QStringLiteral("bare_window")), bareHome, false);
        state.ResumeTiming();
        ++runs;
    }
    state.counters["editor_s"] = editor / runs;
    state.counters["bare_s"] = bare / runs;
    state.counters["ratio"] = editor / bare;
}
BENCHMARK(BM_LaunchToAnsweringWindow)->Arg(0)->Arg(300)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
