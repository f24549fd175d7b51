// Loading and saving a project of 1,000 sources (about 1.5 MB of XML).
// Targets on one core: load at most 12 ms, save at most 8 ms.

#include "app/model/document/ProjectFileCodec.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/sources/OVSource.h"
#include "platform/foundation/PropertyList.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The fixed playDuration in projectFolder() belongs to this count, so the two change together. As
// a multiple of 4, it gives 250 sources of each kind.
constexpr int kSources = 1000;

// Builds the values of one source from its index alone, so every process makes the same project.
// The fields common to all kinds come first, and the switch then adds those of the one kind.
// Sources lie end to end: number 3 starts at 7.5 and lasts 2.5, and number 4 starts at 10.
QVariantMap sourceEntry(int i)
{
    // The stored type is not kind + 1, because the last two are swapped: i = 6 gives kind 2 and
    // type 4 (text), i = 7 gives kind 3 and type 3 (music).
    const int kind = i % 4; // video clip, track picture, text, music
    const int type = kind == 0 ? 1 : kind == 1 ? 2 : kind == 2 ? 4 : 3;
    QVariantMap entry{
        {QStringLiteral("type"), type},
        {QStringLiteral("sourceID"), QStringLiteral("6F9619FF-8B86-D011-B42D-%1").arg(i, 12, 10, QLatin1Char('0'))},
        {QStringLiteral("tagName"), QStringLiteral("Source number %1").arg(i)},
        {QStringLiteral("startTime"), 2.5 * i},
        {QStringLiteral("transtionStartTime"), 2.5 * i},
        {QStringLiteral("duration"), 2.5},
        {QStringLiteral("originalDuration"), 12.3},
        {QStringLiteral("trimLocation"), 0.7},
        {QStringLiteral("orbitIndex"), i % 3},
        {QStringLiteral("baseFrame"), QStringLiteral("{{-120.5, 33.25}, {1920, 1080}}")},
        {QStringLiteral("exportSize"), QStringLiteral("{1920, 1080}")},
        {QStringLiteral("sourceInitialScale"), 0.5},
        {QStringLiteral("roteAngle"), 12.5},
        {QStringLiteral("cropType"), 0},
        {QStringLiteral("cropRect"), QStringLiteral("{{0, 0}, {1, 1}}")},
        {QStringLiteral("opacity"), 0.75},
        {QStringLiteral("parameterSaveName"), QStringLiteral("1765000000%1.plist").arg(i)},
    };
    // Here type is 1 to 4, so default receives only type 4. Its entry is the one kind without a
    // filePath, which projectFolder() relies on when it fills the library list.
    switch (type) {
    case 1:
        entry.insert(QStringLiteral("filePath"), QStringLiteral("/media/footage/holiday/clip_%1.mov").arg(i));
        entry.insert(QStringLiteral("audioFilePath"), QStringLiteral("/cache/AudioCompose/holiday_clip_%1.mp4").arg(i));
        entry.insert(QStringLiteral("speed"), 1.0);
        entry.insert(QStringLiteral("isRewind"), false);
        break;
    case 2:
        entry.insert(QStringLiteral("filePath"), QStringLiteral("/media/pictures/holiday/picture_%1.png").arg(i));
        entry.insert(QStringLiteral("imageType"), 2);
        entry.insert(QStringLiteral("isGif"), false);
        entry.insert(QStringLiteral("gifDuration"), 0.0);
        break;
    case 3:
        entry.insert(QStringLiteral("filePath"), QStringLiteral("/media/music/track_%1.mp3").arg(i));
        entry.insert(QStringLiteral("audioType"), 1);
        entry.insert(QStringLiteral("audioStartTime"), 0.0);
        entry.insert(QStringLiteral("volume"), 0.8);
        break;
    default:
        entry.insert(QStringLiteral("text"), QStringLiteral("A caption for the scene %1 of the holiday").arg(i));
        entry.insert(QStringLiteral("animationTextType"), 2);
        break;
    }
    return entry;
}

// One project folder made once per process.
const QString &projectFolder()
{
    // Declared before folder, whose initializer uses it. Being static, it keeps the folder on disk
    // until the process ends, when its destructor removes it.
    static QTemporaryDir dir;
    static const QString folder = [] {
        const QString path = dir.filePath(QStringLiteral("Bench project"));
        QDir().mkpath(path);
        QVariantList sources;
        QVariantList library;
        for (int i = 0; i < kSources; ++i) {
            const QVariantMap entry = sourceEntry(i);
            sources.append(entry);
            // Text sources have no filePath and are left out, so the library lists 750 files for
            // the 1,000 sources.
            if (entry.contains(QStringLiteral("filePath")))
                library.append(QVariantMap{{QStringLiteral("filePath"), entry.value(QStringLiteral("filePath"))}});
        }
        // Three orbits, matching the orbitIndex values 0 to 2 that sourceEntry() gives out as i %
        // 3.
        QVariantList orbits;
        for (int t = 0; t < 3; ++t)
            orbits.append(QVariantMap{{QStringLiteral("isInvisible"), false}, {QStringLiteral("transitions"), QVariantList{}}});
        // The playDuration is where the last source ends: number 999 starts at 2497.5 and lasts
        // 2.5, which gives 2500.
        const QVariantMap project{
            {QStringLiteral("sources"), sources},
            {QStringLiteral("orbits"), orbits},
            {QStringLiteral("frameRate"), QStringLiteral("30")},
            {QStringLiteral("videoCreatSizeType"), QStringLiteral("3")},
            {QStringLiteral("videoSize"), QStringLiteral("{1920, 1080}")},
            {QStringLiteral("scale"), 0.5},
            {QStringLiteral("backgroundColor"), QStringLiteral("#CCCCCCFF")},
            {QStringLiteral("playDuration"), 2500.0},
            {QStringLiteral("projectId"), QStringLiteral("261216231500123456")},
            {QStringLiteral("sourcesLibrary"), library},
        };
        platform::PropertyList::writeFile(QDir(path).filePath(QStringLiteral("quiblet.plist")), project);
        return path;
    }();
    return folder;
}

void BM_LoadProject(benchmark::State &state)
{
    // Called ahead of the loop, so making the project on first use is not timed. The other
    // benchmarks here do the same.
    const QString folder = projectFolder();
    for (auto _ : state) {
        auto doc = std::make_unique<VideoDataManager>(folder);
        benchmark::DoNotOptimize(doc->allSources().size());
        // Letting the document go is not part of loading.
        state.PauseTiming();
        // The explicit reset frees the document while the clock is stopped. Left to the end of the
        // loop body, the destructor would run after ResumeTiming() and be counted.
        doc.reset();
        state.ResumeTiming();
    }
    state.counters["bytes"] = double(QFileInfo(QDir(folder).filePath(QStringLiteral("quiblet.plist"))).size());
}
BENCHMARK(BM_LoadProject)->Unit(benchmark::kMillisecond);

// The floor: reading and writing the file alone.
void BM_ReadProjectFile(benchmark::State &state)
{
    const QString path = QDir(projectFolder()).filePath(QStringLiteral("quiblet.plist"));
    // The value returned is a temporary that dies within this statement, so freeing it is timed
    // here, unlike in BM_ParseProjectFile.
    for (auto _ : state)
        benchmark::DoNotOptimize(ProjectFileCodec::readFile(path));
}
BENCHMARK(BM_ReadProjectFile)->Unit(benchmark::kMillisecond);

// The two stages of loading apart: the file into values, the values into
// a document. Letting them go is not measured.
void BM_ParseProjectFile(benchmark::State &state)
{
    const QString path = QDir(projectFolder()).filePath(QStringLiteral("quiblet.plist"));
    for (auto _ : state) {
        QVariant project = ProjectFileCodec::readFile(path);
        benchmark::DoNotOptimize(project.isValid());
        state.PauseTiming();
        // Assigning an empty QVariant drops this loop's hold on the parsed values before the clock
        // starts again.
        project = QVariant();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ParseProjectFile)->Unit(benchmark::kMillisecond);

void BM_FillDocument(benchmark::State &state)
{
    const QString folder = projectFolder();
    // Parsed once ahead of the loop, so each iteration fills a document from the same values and
    // no parsing is timed.
    const QVariantMap project = ProjectFileCodec::readFile(QDir(folder).filePath(QStringLiteral("quiblet.plist"))).toMap();
    QTemporaryDir empty;
    for (auto _ : state) {
        state.PauseTiming();
        // The temporary folder starts without a project file, so the sources come from
        // fetchDataWithDict() and not from the constructor. Both this and the empty orbit list are
        // set up with the clock stopped.
        auto doc = std::make_unique<VideoDataManager>(empty.path());
        doc->setOrbits({});
        state.ResumeTiming();
        doc->fetchDataWithDict(project);
        benchmark::DoNotOptimize(doc->allSources().size());
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FillDocument)->Unit(benchmark::kMillisecond);

void BM_WriteProjectFile(benchmark::State &state)
{
    const QString path = QDir(projectFolder()).filePath(QStringLiteral("quiblet.plist"));
    // Read before the loop, so only writing is timed. The values go back to the file they came
    // from, which keeps the shared project's content for the benchmarks that follow.
    const QVariant project = ProjectFileCodec::readFile(path);
    for (auto _ : state)
        benchmark::DoNotOptimize(ProjectFileCodec::writeFile(path, project));
}
BENCHMARK(BM_WriteProjectFile)->Unit(benchmark::kMillisecond);

void BM_SaveProject(benchmark::State &state)
{
    // One document serves all iterations and its sources are not touched between saves, in
    // contrast to BM_SaveChangedProject.
    VideoDataManager doc(projectFolder());
    for (auto _ : state) {
        doc.setNeedSave(true);
        benchmark::DoNotOptimize(doc.save());
    }
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond);

// A save after every source changed: no record can be handed out again.
void BM_SaveChangedProject(benchmark::State &state)
{
    VideoDataManager doc(projectFolder());
    double shift = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Alternates between 0.5 and 0, so the angle goes 13.0, 12.5, 13.0 and so on. Each pass
        // sets a value different from the pass before; a constant would change nothing after the
        // first.
        shift = shift == 0 ? 0.5 : 0;
        for (const auto &source : doc.allSources())
            source->setRoteAngle(12.5 + shift);
        state.ResumeTiming();
        doc.setNeedSave(true);
        benchmark::DoNotOptimize(doc.save());
    }
}
BENCHMARK(BM_SaveChangedProject)->Unit(benchmark::kMillisecond);

} // namespace

// The application object exists before any benchmark runs and outlives them all. Initialize()
// takes the flags it knows out of argv; if anything is left over, such as a mistyped flag, the
// program reports it and returns 1 without measuring.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
