/*
 * Keeps the bytes of one snapshot per item name and moves them between three places: m_cache,
 * m_inFlight and a file listed in m_files. storeData puts a new block in the cache; when the cache
 * is over its limit, removeOneObjectFromCache hands the farthest block to spill, which holds it in
 * m_inFlight until the worker has written it. imageDataOfItem searches in the same order: cache,
 * in flight, file. The worker also changes m_inFlight, so m_inFlightAccess guards it. Deletions
 * share the queue with writes and so land after them.
 */
#include "strokara/undo/ImagesUndoManager.h"

#include "platform/foundation/StandardFolders.h"
#include "strokara/canvas/ImageOperations.h"
#include "strokara/canvas/Tools.h"
#include "strokara/undo/SnapshotFileWorker.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QObject>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>

namespace strokara {

namespace {

Q_LOGGING_CATEGORY(lcHistory, "strokara.undo")

// The private folder of one history: unique, created with owner-only access.
const QString kFolderTemplate = QStringLiteral("TempDirectory-XXXXXX");

// An empty result leaves the history without a folder: pathWithName then gives no path and spill
// keeps its blocks in memory.
QString makePrivateFolder()
{
    const QString caches = platform::StandardFolders::cachesDirectory();
    if (!QDir().mkpath(caches)) {
        qCWarning(lcHistory) << "cannot create the caches folder" << caches;
        return QString();
    }
    QTemporaryDir folder(QDir(caches).filePath(kFolderTemplate));
    if (!folder.isValid()) {
        qCWarning(lcHistory) << "cannot create a snapshot folder in" << caches << folder.errorString();
        return QString();
    }
    // Otherwise the QTemporaryDir destructor would delete the folder on return. From here on the
    // history's destructor removes it.
    folder.setAutoRemove(false);
    return folder.path();
}

// A separator or ".." in a name could lead the joined path out of the history's folder, so
// pathWithName gives no path for such names.
bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

// Moves a file, also across file systems; never replaces an existing file.
bool moveFile(const QString &from, const QString &to)
{
    if (QFile::rename(from, to)) return true;
    if (QFileInfo::exists(to) || !QFile::copy(from, to)) return false;
    QFile::remove(from);
    return true;
}

} // namespace

ImagesUndoManager::ImagesUndoManager()
    : m_worker(std::make_unique<SnapshotFileWorker>()), m_observer(std::make_unique<QObject>())
{
    m_undoStepCount = 100;
    m_filePathExtension = QStringLiteral("png");
    m_maxCacheCount = 50;
    m_tempDirectory = makePrivateFolder();
    m_createdTempDirectory = !m_tempDirectory.isEmpty();

    // m_observer is the context object of both connections, so destroying it disconnects them.
    // With no application object at this moment nothing is connected, and the history does not
    // clear itself on quit or deactivation.
    if (auto *app = QCoreApplication::instance()) {
        QObject::connect(app, &QCoreApplication::aboutToQuit, m_observer.get(), [this] { clearAllTempFiles(); });
        if (auto *gui = qobject_cast<QGuiApplication *>(app)) {
            auto wasActive = std::make_shared<bool>(QGuiApplication::applicationState() == Qt::ApplicationActive);
            QObject::connect(gui, &QGuiApplication::applicationStateChanged, m_observer.get(),
                             [this, wasActive](Qt::ApplicationState state) {
                                 const bool active = state == Qt::ApplicationActive;
                                 // Leaving the active state is what clears the history; a later
                                 // change from inactive to suspended does nothing.
                                 const bool resigned = *wasActive && !active;
                                 *wasActive = active;
                                 if (resigned) clearAllTempFiles();
                             });
        }
    }
}

ImagesUndoManager::ImagesUndoManager(const QByteArray &data) : ImagesUndoManager()
{
    setCurrentItemWithImageData(data);
}

ImagesUndoManager::ImagesUndoManager(const QImage &image) : ImagesUndoManager()
{
    setCurrentItemWithImage(image);
}

ImagesUndoManager::~ImagesUndoManager()
{
    // Goes first, so that no application signal can call clearAllTempFiles on a history being torn
    // down.
    m_observer.reset();
    reset();
    // reset leaves the current item alone, so its file can still be listed and goes here.
    removeImageWithNames(m_files.keys());
    m_cache.clear();
    if (m_createdTempDirectory) {
        const QString folder = m_tempDirectory;
        // rmdir removes the folder only when empty: nothing of anyone else goes.
        m_worker->enqueue([folder] { QDir().rmdir(folder); });
    }
    // Queued blocks capture this and use m_inFlight and m_processCount, so the queue must run dry
    // before the members go.
    m_worker->waitForDone();
    m_worker.reset();
}

void ImagesUndoManager::setCurrentItemWithImageData(const QByteArray &data)
{
    storeData(currentStringItem(), data);
}

void ImagesUndoManager::setCurrentItemWithImage(const QImage &image)
{
    const QString name = currentStringItem();
    const QString path = pathWithName(name);
    if (path.isEmpty()) return;
    // imageDataOfItem prefers the cache and m_inFlight to the file, so an older block left in
    // either would hide the new picture.
    m_cache.remove(name);
    {
        std::lock_guard lock(m_inFlightAccess);
        m_inFlight.remove(name);
    }
    m_files.insert(name, path);
    writeImage(image, path);
}

// reset keeps the current item's name, be it InitString or a time stamp, so the new data replaces
// the old snapshot under that same name.
void ImagesUndoManager::resetWithImageDataOfCurrentItem(const QByteArray &data)
{
    reset();
    setCurrentItemWithImageData(data);
}

void ImagesUndoManager::resetWithImageOfCurrentItem(const QImage &image)
{
    reset();
    setCurrentItemWithImage(image);
}

bool ImagesUndoManager::nameInUse(const QString &name) const
{
    return name == m_selectItem || m_undoItems.contains(name) || m_redoItems.contains(name);
}

bool ImagesUndoManager::addItemWithImageData(const QByteArray &data)
{
    // The oldest snapshot must go here, because the trim in addItemWithString drops just the name
    // and would leave the data behind. With 100 names at a limit of 100, this leaves 99, the base
    // trim does not fire, and the list ends at 100 again.
    if (!m_undoItems.isEmpty() && uint64_t(m_undoItems.size()) >= m_undoStepCount) {
        removeImageWithNames({m_undoItems.first()});
        m_undoItems.removeFirst();
    }
    // Time-stamp names never repeat within a process unless the clock is set
    // back; a name still in use would share its snapshot.
    QString name = Tools::dateString();
    while (nameInUse(name)) name = Tools::dateString();
    // The name becomes current before its data is stored, so a spill started by storeData measures
    // distance from the new step. The call also reaches the clearRedoItems override, which deletes
    // the undone snapshots.
    addItemWithString(name);
    storeData(name, data);
    return true;
}

// The step holds PNG bytes, so imageDataOfItem returns an encoded picture for it and not a raw
// pixel block.
bool ImagesUndoManager::addItemWithImage(const QImage &image)
{
    return addItemWithImageData(ImageOperations::dataOfPNGFile(image));
}

void ImagesUndoManager::storeData(const QString &name, const QByteArray &data)
{
    if (m_maxCacheCount != 0) {
        // The check precedes the insert and uses >, so a limit of 50 allows 51 blocks: the 51st
        // goes in freely, the 52nd spills one first. Replacing a cached name spills nothing.
        if (!m_cache.contains(name) && uint64_t(m_cache.size()) > m_maxCacheCount) removeOneObjectFromCache();
        m_cache.insert(name, data);
    } else {
        m_cache.remove(name);
        spill(name, data);
    }
}

QByteArray ImagesUndoManager::inFlightData(const QString &name) const
{
    std::lock_guard lock(m_inFlightAccess);
    const auto it = m_inFlight.constFind(name);
    return it == m_inFlight.cend() ? QByteArray() : it->data;
}

// The block enters m_inFlight before its write is queued, so there is no moment when a reader
// finds it neither in memory nor on disk. The entry stays when there is no path or the write
// fails.
void ImagesUndoManager::spill(const QString &name, const QByteArray &data)
{
    const uint64_t ticket = m_nextTicket++;
    {
        std::lock_guard lock(m_inFlightAccess);
        m_inFlight.insert(name, InFlight{data, ticket});
    }
    const QString path = pathWithName(name);
    if (path.isEmpty()) {
        qCWarning(lcHistory) << "no file for snapshot" << name << "- kept in memory";
        return;
    }
    const QString previous = m_files.value(name);
    // The path differs when the extension or the folder has changed since the last write; null
    // data makes writeData delete the old file.
    if (!previous.isEmpty() && previous != path) writeData(QByteArray(), previous);
    m_files.insert(name, path);
    ++m_processCount;
    m_worker->enqueue([this, name, path, data, ticket] {
        const bool written = SnapshotFileWorker::writeFile(path, data);
        {
            std::lock_guard lock(m_inFlightAccess);
            const auto it = m_inFlight.find(name);
            // The ticket ties the entry to this write. If a name is spilled with ticket 7 and
            // again with 8 before the first write ends, that write finds 8 and leaves the newer
            // block in memory.
            if (written && it != m_inFlight.end() && it->ticket == ticket) m_inFlight.erase(it);
        }
        if (!written) qCWarning(lcHistory) << "cannot write snapshot" << path << "- kept in memory";
        --m_processCount;
    });
}

QByteArray ImagesUndoManager::currentImageDataOfItem() { return imageDataOfItem(currentStringItem()); }

QByteArray ImagesUndoManager::imageDataOfItem(const QString &name)
{
    const auto cached = m_cache.constFind(name);
    if (cached != m_cache.cend()) return *cached;

    // The worker drops an entry after its write succeeded, so a missing entry for a spilled name
    // means that the file is complete.
    QByteArray data = inFlightData(name);
    if (data.isNull()) {
        const QString path = m_files.value(name);
        if (path.isEmpty()) return QByteArray();
        m_worker->runAndWait([&data, &path] { data = SnapshotFileWorker::readFile(path); });
        if (data.isNull()) {
            qCWarning(lcHistory) << "cannot read snapshot" << path;
            return QByteArray();
        }
    }
    // Bringing a block back can push another one out to disk. With a limit of 0 nothing is cached
    // and the next call reads the file again.
    if (m_maxCacheCount != 0) {
        if (uint64_t(m_cache.size()) > m_maxCacheCount) removeOneObjectFromCache();
        m_cache.insert(name, data);
    }
    return data;
}

QImage ImagesUndoManager::currentImageItem()
{
    const QString name = currentStringItem();
    // The recorded path comes first, since a file written before a change of extension still has
    // its old name.
    const QString path = m_files.contains(name) ? m_files.value(name) : pathWithName(name);
    if (path.isEmpty()) return QImage();
    QImage image;
    m_worker->runAndWait([&image, &path] { image = ImageOperations::imageWithContentsOfFile(path); });
    return image;
}

QString ImagesUndoManager::pathWithName(const QString &name) const
{
    if (m_tempDirectory.isEmpty() || !isPlainFileName(name)) return QString();
    QString fileName = name;
    if (!m_filePathExtension.isEmpty()) fileName += QLatin1Char('.') + m_filePathExtension;
    // Checked again because the extension may itself contain a separator.
    if (!isPlainFileName(fileName)) return QString();
    return QDir(m_tempDirectory).filePath(fileName);
}

// For example, 0 gives 1 step and 1 cached block, 5 gives 5 and 2, 100 gives 100 and 50. Existing
// steps and cached blocks are not trimmed here.
void ImagesUndoManager::setUndoStepCount(uint64_t count)
{
    m_undoStepCount = count == 0 ? 1 : count;
    m_maxCacheCount = count < 2 ? 1 : count / 2;
}

void ImagesUndoManager::setTempDirectory(const QString &path)
{
    if (path == m_tempDirectory) return;
    if (path.isEmpty()) {
        qCWarning(lcHistory) << "an empty snapshot folder is ignored";
        return;
    }
    // Taken before mkpath, which would make the answer always false; it decides whether the
    // history may later remove this folder.
    const bool created = !QFileInfo::exists(path);
    if (!QDir().mkpath(path)) {
        qCWarning(lcHistory) << "cannot create snapshot folder" << path;
        return;
    }
    // Bring the files written so far along, after the writes still queued.
    QHash<QString, QString> moved = m_files;
    const QDir target(path);
    // The calling thread waits, so the worker can edit the local map without a lock. A file that
    // cannot be moved, for instance because the target name exists, keeps its old path and is
    // still read from there.
    m_worker->runAndWait([&moved, &target] {
        for (auto it = moved.begin(); it != moved.end(); ++it) {
            const QString to = target.filePath(QFileInfo(it.value()).fileName());
            if (QFileInfo::exists(it.value()) && moveFile(it.value(), to)) it.value() = to;
        }
    });
    m_files = moved;
    if (m_createdTempDirectory) {
        const QString old = m_tempDirectory;
        m_worker->enqueue([old] { QDir().rmdir(old); });
    }
    m_tempDirectory = path;
    m_createdTempDirectory = created;
}

void ImagesUndoManager::clearUndoItems()
{
    // Needs the names, so it runs before the base method empties the list. reset calls this
    // override with m_itemAccess held, so it must not take that mutex.
    removeImageWithNames(m_undoItems);
    UndoManager::clearUndoItems();
}

void ImagesUndoManager::clearRedoItems()
{
    removeImageWithNames(m_redoItems);
    UndoManager::clearRedoItems();
}

void ImagesUndoManager::writeData(const QByteArray &data, const QString &path)
{
    if (path.isEmpty()) return;
    ++m_processCount;
    m_worker->enqueue([this, data, path] {
        // Null and empty differ: null deletes the file, while an empty non-null array writes a
        // file of zero bytes.
        if (data.isNull()) {
            if (!SnapshotFileWorker::removeFile(path)) qCWarning(lcHistory) << "cannot delete" << path;
        } else if (!SnapshotFileWorker::writeFile(path, data)) {
            qCWarning(lcHistory) << "cannot write" << path;
        }
        --m_processCount;
    });
}

void ImagesUndoManager::writeImage(const QImage &image, const QString &path)
{
    writeData(ImageOperations::dataOfPNGFile(image), path);
}

// A write of this file that is still queued runs first, and the deletion then removes its result.
void ImagesUndoManager::forgetFile(const QString &name)
{
    const auto it = m_files.find(name);
    if (it == m_files.end()) return;
    const QString path = it.value();
    m_files.erase(it);
    m_worker->enqueue([path] { SnapshotFileWorker::removeFile(path); });
}

void ImagesUndoManager::removeImageWithNames(const QStringList &names)
{
    {
        // A queued write that finishes later finds no entry and changes nothing in memory.
        std::lock_guard lock(m_inFlightAccess);
        for (const QString &name : names) m_inFlight.remove(name);
    }
    for (const QString &name : names) {
        m_cache.remove(name);
        forgetFile(name);
    }
}

// Distance is counted in steps from the current item. Both lists have their farthest name at index
// 0: with 3 undo and 5 redo names cached, the first scores 3 and 5, so the redo one is spilled. On
// a tie the undo name wins, and the current item is taken when no other listed name is cached.
void ImagesUndoManager::removeOneObjectFromCache()
{
    QString chosen;
    qsizetype best = -1;
    const qsizetype undoCount = m_undoItems.size();
    for (qsizetype i = 0; i < undoCount; ++i) {
        if (undoCount - i > best && m_cache.contains(m_undoItems[i])) {
            best = undoCount - i;
            chosen = m_undoItems[i];
        }
    }
    const qsizetype redoCount = m_redoItems.size();
    for (qsizetype j = 0; j < redoCount; ++j) {
        if (redoCount - j > best && m_cache.contains(m_redoItems[j])) {
            best = redoCount - j;
            chosen = m_redoItems[j];
        }
    }
    if (best < 0 && m_cache.contains(m_selectItem)) chosen = m_selectItem;
    if (chosen.isNull()) return;
    spill(chosen, m_cache.take(chosen));
}

void ImagesUndoManager::didReceiveMemoryWarning()
{
    removeOneObjectFromCache();
    removeOneObjectFromCache();
    const qsizetype remaining = m_cache.size();
    // With 51 blocks cached, two are spilled, 49 remain and the limit becomes 47. It stays at
    // least 1, since 0 would turn caching off, and it is not raised again by itself.
    m_maxCacheCount = remaining < 4 ? 1 : uint64_t(remaining - 2);
}

// The block runs on the worker's one thread, so it must not call methods that wait for the worker,
// such as imageDataOfItem or waitForFileWork; they would wait forever.
void ImagesUndoManager::asynOperator(std::function<void()> block)
{
    if (block) m_worker->enqueue(std::move(block));
}

void ImagesUndoManager::clearAllTempFiles()
{
    // The current snapshot stays: bring it back into memory before its file goes.
    const QString current = currentStringItem();
    if (!m_cache.contains(current)) {
        const QByteArray data = imageDataOfItem(current);
        // imageDataOfItem caches nothing when the limit is 0, so the block is inserted here
        // regardless of the limit.
        if (!data.isNull()) m_cache.insert(current, data);
    }
    {
        std::lock_guard lock(m_inFlightAccess);
        m_inFlight.clear();
    }
    const QStringList names = m_files.keys();
    for (const QString &name : names) forgetFile(name);
    reset();
}

void ImagesUndoManager::waitForFileWork() { m_worker->waitForDone(); }

} // namespace strokara
