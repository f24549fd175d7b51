/*
 * Finds the audio files below a folder, reads their tags on two threads and hands the sorted
 * records to the caller on the main thread. A load takes a new generation number and queues a
 * scan, which keeps comparing its number with the shared counter and gives up once they differ.
 * Both a later load and the destructor raise the counter, so either one cancels the scan under
 * way. The worker side uses only values copied at the start and touches the object itself only
 * back on the main thread.
 */
#include "app/library/music/SystemSourceLibrary.h"

#include "app/model/sources/Model.h"
#include "app/model/sources/OVSource.h"
#include "platform/foundation/ThreadPriority.h"
#include "platform/media/AudioFileTags.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QPointer>
#include <QtCore/QStandardPaths>
#include <QtCore/QThreadPool>

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>

namespace {

// Both the number of threads and the step through the files; the two must be equal, or files would
// be skipped or read twice.
constexpr size_t kScanWorkers = 2;

// Scans run one at a time on a thread of their own, whose lowered priority
// touches nothing else.
QThreadPool &scanPool()
{
    // Never deleted, so program exit does not wait in the pool's destructor for a running scan.
    static QThreadPool *pool = [] {
        auto *made = new QThreadPool;
        made->setMaxThreadCount(1);
        return made;
    }();
    return *pool;
}

} // namespace

SystemSourceLibrary::SystemSourceLibrary(QObject *parent)
    : QObject(parent)
    , m_generation(std::make_shared<std::atomic<quint64>>(0))
{
}

SystemSourceLibrary::~SystemSourceLibrary()
{
    // A scan under way stops at its next file.
    m_generation->fetch_add(1);
}

QString SystemSourceLibrary::musicFolder() const
{
    return m_folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::MusicLocation) : m_folder;
}

// Both functions passed in are called from two threads at once and must allow that. A cancelled
// scan returns an empty list, the same as a folder without music; load tells the two apart by the
// generation.
std::vector<MusicRecord> SystemSourceLibrary::scan(const QString &folder, const std::function<bool()> &cancelled,
                                                   const std::function<void(int)> &progress)
{
    std::vector<std::pair<QString, QString>> candidates; // relative path, path
    const QDir root(folder);
    if (!folder.isEmpty() && root.exists()) {
        // No symlinks (a linked folder could loop), no hidden entries.
        QDirIterator files(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            // Asked for each entry, folders included, so a large tree without music can also be
            // left early.
            if (cancelled()) return {};
            const QFileInfo info = files.fileInfo();
            if (!info.isFile()) continue;
            if (Model::sourceTypeWithFilePath(path) != OVSource::TypeAudio) continue;
            candidates.emplace_back(root.relativeFilePath(path), path);
        }
    }
    std::sort(candidates.begin(), candidates.end(), [](const auto &a, const auto &b) {
        const int order = a.first.compare(b.first, Qt::CaseInsensitive);
        // Names that differ only in case compare equal at first; the exact comparison then puts
        // "A.mp3" before "a.mp3", whatever order the disk gave them in.
        return order != 0 ? order < 0 : a.first < b.first;
    });
    // Two workers read the files' tags, each every other file.
    std::vector<std::optional<MusicRecord>> read(candidates.size());
    std::atomic<int> done{0};
    std::atomic<bool> stop{false};
    const auto work = [&](size_t first) {
        // With five files, the worker starting at 0 reads 0, 2 and 4 and the one starting at 1
        // reads 1 and 3.
        for (size_t i = first; i < candidates.size(); i += kScanWorkers) {
            if (stop.load() || cancelled()) {
                stop.store(true);
                return;
            }
            const QString &path = candidates[i].second;
            if (const auto tags = platform::media::readAudioFileTags(path))
                read[i] = MusicRecord{path, QFileInfo(path).fileName(), tags->artist, tags->duration};
            // Files without readable tags count as read too, though they get no record.
            if (progress) progress(++done);
        }
    };
    std::vector<std::thread> workers;
    // Starts at 1 because the calling thread does the share of worker 0 itself.
    for (size_t w = 1; w < kScanWorkers; ++w) workers.emplace_back(work, w);
    work(0);
    // The slots may be read only after both threads are done.
    for (std::thread &worker : workers) worker.join();
    if (stop.load()) return {};
    std::vector<MusicRecord> records;
    for (auto &record : read)
        if (record) records.push_back(std::move(*record));
    return records;
}

void SystemSourceLibrary::load(Progress progress, Done done)
{
    // fetch_add returns the old value, hence the + 1: the first load gets 1, and a second one
    // raises the counter to 2, which makes the first one replaced.
    const quint64 generation = m_generation->fetch_add(1) + 1;
    const auto current = m_generation;
    const QString folder = musicFolder();
    QPointer<SystemSourceLibrary> self(this);
    scanPool().start([self, current, generation, folder, progress, done] {
        // The scan's own thread (and the workers it starts) yield to the
        // rest of the program.
        platform::lowerCurrentThreadPriority(1);
        const auto replaced = [current, generation] { return current->load() != generation; };
        const auto report = [self, replaced, progress](int read) {
            if (!progress) return;
            // Queued to the main thread. The check is repeated there because a new load may have
            // started while the call was waiting.
            QMetaObject::invokeMethod(QCoreApplication::instance(), [self, replaced, progress, read] {
                if (self && !replaced()) progress(read);
            });
        };
        std::vector<MusicRecord> records = scan(folder, replaced, report);
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, replaced, done, records = std::move(records)] {
            // Only the latest load is answered.
            if (self && !replaced() && done) done(records);
        });
    });
}
