// MD5 of one 256 MiB file and of a folder of 300 files (8 KiB to 512 KiB),
// one thread, against coreutils' md5sum on the same files, warm in the page
// cache. At the end it prints how fast we are against md5sum
// (md5sum time / our time; the aim is at least 0.90).

#include "app/cloud/FileMD5.h"
#include "bench/cloud/RandomFile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The environment of this process, handed on to the md5sum child; POSIX leaves its declaration to
// the program.
extern char **environ;

namespace {

constexpr qint64 bigFileSize = 256LL << 20;
constexpr int folderFileCount = 300;

// The input files, shared by the four benchmarks. The temporary folder is the first member, so it
// exists before a path is built in it, and its destructor removes the files.
struct Samples {
    QTemporaryDir folder;
    QString bigFile;
    QStringList folderFiles;

    Samples()
    {
        bigFile = folder.filePath(QStringLiteral("big.mov"));
        writeRandomFile(bigFile, bigFileSize, 1);
        QDir().mkpath(folder.filePath(QStringLiteral("project")));
        const qint64 sizes[] = {8 << 10, 64 << 10, 256 << 10, 512 << 10};
        for (int i = 0; i < folderFileCount; ++i) {
            folderFiles.append(folder.filePath(QStringLiteral("project/%1.plist").arg(i)));
            // The four sizes take turns, 75 files each, 63000 KiB together. Seeds run from 2 to
            // 301 and the big file has 1, so no two files share one.
            writeRandomFile(folderFiles.last(), sizes[i % 4], static_cast<quint32>(i + 2));
        }
    }

    qint64 folderBytes() const
    {
        qint64 total = 0;
        for (const QString &path : folderFiles) total += QFileInfo(path).size();
        return total;
    }
};

const Samples &samples()
{
    // Built on the first call, which each benchmark makes ahead of its timed loop, so writing the
    // files is not measured.
    static const Samples made;
    return made;
}

// md5sum over the files, its output thrown away; false when it fails.
bool runMd5sum(const QStringList &paths)
{
    std::vector<std::string> arguments{"md5sum", "--"};
    for (const QString &path : paths) arguments.push_back(QFile::encodeName(path).toStdString());
    std::vector<char *> argv;
    // The pointers lead into the strings, so this loop runs only once `arguments` is complete: a
    // later push_back could move the strings and leave the pointers dangling.
    for (std::string &argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Applied in the child only: descriptor 1 goes to /dev/null, while standard error is kept, so
    // md5sum's own messages still show.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "md5sum", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // The order matters: there is a child to wait for only when the spawn returned 0, and `status`
    // means something only after waitpid. Waiting also puts the child's whole run inside the
    // measured time.
    return spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void warmUp(const QStringList &paths)
{
    if (!runMd5sum(paths)) std::fprintf(stderr, "md5sum failed\n");
}

void BM_FileMD5_OneFile(benchmark::State &state)
{
    const Samples &files = samples();
    warmUp({files.bigFile});
    for (auto _ : state) benchmark::DoNotOptimize(FileMD5::fileMD5String(files.bigFile));
    state.SetBytesProcessed(state.iterations() * bigFileSize);
}
BENCHMARK(BM_FileMD5_OneFile)->Name("MD5/OneFile/ours")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Md5sum_OneFile(benchmark::State &state)
{
    const Samples &files = samples();
    warmUp({files.bigFile});
    for (auto _ : state) {
        if (!runMd5sum({files.bigFile})) state.SkipWithError("md5sum failed");
    }
    state.SetBytesProcessed(state.iterations() * bigFileSize);
}
// Wall time is needed because the hashing happens in a child process, whose processor time is not
// counted as this thread's. The part of the name before the last slash must match that of our
// benchmark, as the reporter pairs them by it.
BENCHMARK(BM_Md5sum_OneFile)->Name("MD5/OneFile/md5sum")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FileMD5_Folder(benchmark::State &state)
{
    const Samples &files = samples();
    warmUp(files.folderFiles);
    for (auto _ : state) {
        for (const QString &path : files.folderFiles) benchmark::DoNotOptimize(FileMD5::fileMD5String(path));
    }
    state.SetBytesProcessed(state.iterations() * files.folderBytes());
}
BENCHMARK(BM_FileMD5_Folder)->Name("MD5/Folder300/ours")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Md5sum_Folder(benchmark::State &state)
{
    const Samples &files = samples();
    warmUp(files.folderFiles);
    for (auto _ : state) {
        // One process hashes all 300 files, so its start-up is paid once per iteration.
        if (!runMd5sum(files.folderFiles)) state.SkipWithError("md5sum failed");
    }
    state.SetBytesProcessed(state.iterations() * files.folderBytes());
}
BENCHMARK(BM_Md5sum_Folder)->Name("MD5/Folder300/md5sum")->Unit(benchmark::kMillisecond)->UseRealTime();

// The console report, then our speed against md5sum for each pair.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            // Aggregates such as means and failed runs are left out. With repetitions, the last
            // one replaces those before it.
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                m_times[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
    }

    void Finalize() override
    {
        // Called after the last benchmark, when both halves of a pair have had their turn.
        ConsoleReporter::Finalize();
        for (const char *pair : {"MD5/OneFile", "MD5/Folder300"}) {
            const auto ours = m_times.find(std::string(pair) + "/ours");
            const auto reference = m_times.find(std::string(pair) + "/md5sum");
            // A half that was filtered out or failed has no entry, so its pair gets no line.
            if (ours == m_times.end() || reference == m_times.end() || ours->second <= 0) continue;
            // With md5sum at 450 ms and ours at 500 ms this prints 0.90; above 1 we are faster.
            std::printf("%s: md5sum time / our time = %.2f (aim >= 0.90)\n", pair, reference->second / ours->second);
        }
    }

private:
    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
