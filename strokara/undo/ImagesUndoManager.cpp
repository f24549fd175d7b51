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
    folder.setAutoRemove(false);
    return folder.path();
}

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
    : worker_(std::make_unique<SnapshotFileWorker>()), observer_(std::make_unique<QObject>())
{
    undoStepCount_ = 100;
    filePathExtension_ = QStringLiteral("png");
    maxCacheCount_ = 50;
    tempDirectory_ = makePrivateFolder();
    createdTempDirectory_ = !tempDirectory_.isEmpty();

    if (auto *app = QCoreApplication::instance()) {
        QObject::connect(app, &QCoreApplication::aboutToQuit, observer_.get(), [this] { clearAllTempFiles(); });
        if (auto *gui = qobject_cast<QGuiApplication *>(app)) {
            auto wasActive = std::make_shared<bool>(QGuiApplication::applicationState() == Qt::ApplicationActive);
            QObject::connect(gui, &QGuiApplication::applicationStateChanged, observer_.get(),
                             [this, wasActive](Qt::ApplicationState state) {
                                 const bool active = state == Qt::ApplicationActive;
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
    observer_.reset();
    reset();
    removeImageWithNames(files_.keys());
    cache_.clear();
    if (createdTempDirectory_) {
        const QString folder = tempDirectory_;
        // rmdir removes the folder only when empty: nothing of anyone else goes.
        worker_->enqueue([folder] { QDir().rmdir(folder); });
    }
    worker_->waitForDone();
    worker_.reset();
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
    cache_.remove(name);
    {
        std::lock_guard lock(inFlightAccess_);
        inFlight_.remove(name);
    }
    files_.insert(name, path);
    writeImage(image, path);
}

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
    return name == selectItem_ || undoItems_.contains(name) || redoItems_.contains(name);
}

bool ImagesUndoManager::addItemWithImageData(const QByteArray &data)
{
    if (!undoItems_.isEmpty() && uint64_t(undoItems_.size()) >= undoStepCount_) {
        removeImageWithNames({undoItems_.first()});
        undoItems_.removeFirst();
    }
    // Time-stamp names never repeat within a process unless the clock is set
    // back; a name still in use would share its snapshot.
    QString name = Tools::dateString();
    while (nameInUse(name)) name = Tools::dateString();
    addItemWithString(name);
    storeData(name, data);
    return true;
}

bool ImagesUndoManager::addItemWithImage(const QImage &image)
{
    return addItemWithImageData(ImageOperations::dataOfPNGFile(image));
}

void ImagesUndoManager::storeData(const QString &name, const QByteArray &data)
{
    if (maxCacheCount_ != 0) {
        if (!cache_.contains(name) && uint64_t(cache_.size()) > maxCacheCount_) removeOneObjectFromCache();
        cache_.insert(name, data);
    } else {
        cache_.remove(name);
        spill(name, data);
    }
}

QByteArray ImagesUndoManager::inFlightData(const QString &name) const
{
    std::lock_guard lock(inFlightAccess_);
    const auto it = inFlight_.constFind(name);
    return it == inFlight_.cend() ? QByteArray() : it->data;
}

void ImagesUndoManager::spill(const QString &name, const QByteArray &data)
{
    const uint64_t ticket = nextTicket_++;
    {
        std::lock_guard lock(inFlightAccess_);
        inFlight_.insert(name, InFlight{data, ticket});
    }
    const QString path = pathWithName(name);
    if (path.isEmpty()) {
        qCWarning(lcHistory) << "no file for snapshot" << name << "- kept in memory";
        return;
    }
    const QString previous = files_.value(name);
    if (!previous.isEmpty() && previous != path) writeData(QByteArray(), previous);
    files_.insert(name, path);
    ++processCount_;
    worker_->enqueue([this, name, path, data, ticket] {
        const bool written = SnapshotFileWorker::writeFile(path, data);
        {
            std::lock_guard lock(inFlightAccess_);
            const auto it = inFlight_.find(name);
            if (written && it != inFlight_.end() && it->ticket == ticket) inFlight_.erase(it);
        }
        if (!written) qCWarning(lcHistory) << "cannot write snapshot" << path << "- kept in memory";
        --processCount_;
    });
}

QByteArray ImagesUndoManager::currentImageDataOfItem() { return imageDataOfItem(currentStringItem()); }

QByteArray ImagesUndoManager::imageDataOfItem(const QString &name)
{
    const auto cached = cache_.constFind(name);
    if (cached != cache_.cend()) return *cached;

    QByteArray data = inFlightData(name);
    if (data.isNull()) {
        const QString path = files_.value(name);
        if (path.isEmpty()) return QByteArray();
        worker_->runAndWait([&data, &path] { data = SnapshotFileWorker::readFile(path); });
        if (data.isNull()) {
            qCWarning(lcHistory) << "cannot read snapshot" << path;
            return QByteArray();
        }
    }
    if (maxCacheCount_ != 0) {
        if (uint64_t(cache_.size()) > maxCacheCount_) removeOneObjectFromCache();
        cache_.insert(name, data);
    }
    return data;
}

QImage ImagesUndoManager::currentImageItem()
{
    const QString name = currentStringItem();
    const QString path = files_.contains(name) ? files_.value(name) : pathWithName(name);
    if (path.isEmpty()) return QImage();
    QImage image;
    worker_->runAndWait([&image, &path] { image = ImageOperations::imageWithContentsOfFile(path); });
    return image;
}

QString ImagesUndoManager::pathWithName(const QString &name) const
{
    if (tempDirectory_.isEmpty() || !isPlainFileName(name)) return QString();
    QString fileName = name;
    if (!filePathExtension_.isEmpty()) fileName += QLatin1Char('.') + filePathExtension_;
    if (!isPlainFileName(fileName)) return QString();
    return QDir(tempDirectory_).filePath(fileName);
}

void ImagesUndoManager::setUndoStepCount(uint64_t count)
{
    undoStepCount_ = count == 0 ? 1 : count;
    maxCacheCount_ = count < 2 ? 1 : count / 2;
}

void ImagesUndoManager::setTempDirectory(const QString &path)
{
    if (path == tempDirectory_) return;
    if (path.isEmpty()) {
        qCWarning(lcHistory) << "an empty snapshot folder is ignored";
        return;
    }
    const bool created = !QFileInfo::exists(path);
    if (!QDir().mkpath(path)) {
        qCWarning(lcHistory) << "cannot create snapshot folder" << path;
        return;
    }
    // Bring the files written so far along, after the writes still queued.
    QHash<QString, QString> moved = files_;
    const QDir target(path);
    worker_->runAndWait([&moved, &target] {
        for (auto it = moved.begin(); it != moved.end(); ++it) {
            const QString to = target.filePath(QFileInfo(it.value()).fileName());
            if (QFileInfo::exists(it.value()) && moveFile(it.value(), to)) it.value() = to;
        }
    });
    files_ = moved;
    if (createdTempDirectory_) {
        const QString old = tempDirectory_;
        worker_->enqueue([old] { QDir().rmdir(old); });
    }
    tempDirectory_ = path;
    createdTempDirectory_ = created;
}

void ImagesUndoManager::clearUndoItems()
{
    removeImageWithNames(undoItems_);
    UndoManager::clearUndoItems();
}

void ImagesUndoManager::clearRedoItems()
{
    removeImageWithNames(redoItems_);
    UndoManager::clearRedoItems();
}

void ImagesUndoManager::writeData(const QByteArray &data, const QString &path)
{
    if (path.isEmpty()) return;
    ++processCount_;
    worker_->enqueue([this, data, path] {
        if (data.isNull()) {
            if (!SnapshotFileWorker::removeFile(path)) qCWarning(lcHistory) << "cannot delete" << path;
        } else if (!SnapshotFileWorker::writeFile(path, data)) {
            qCWarning(lcHistory) << "cannot write" << path;
        }
        --processCount_;
    });
}

void ImagesUndoManager::writeImage(const QImage &image, const QString &path)
{
    writeData(ImageOperations::dataOfPNGFile(image), path);
}

void ImagesUndoManager::forgetFile(const QString &name)
{
    const auto it = files_.find(name);
    if (it == files_.end()) return;
    const QString path = it.value();
    files_.erase(it);
    worker_->enqueue([path] { SnapshotFileWorker::removeFile(path); });
}

void ImagesUndoManager::removeImageWithNames(const QStringList &names)
{
    {
        std::lock_guard lock(inFlightAccess_);
        for (const QString &name : names) inFlight_.remove(name);
    }
    for (const QString &name : names) {
        cache_.remove(name);
        forgetFile(name);
    }
}

void ImagesUndoManager::removeOneObjectFromCache()
{
    QString chosen;
    qsizetype best = -1;
    const qsizetype undoCount = undoItems_.size();
    for (qsizetype i = 0; i < undoCount; ++i) {
        if (undoCount - i > best && cache_.contains(undoItems_[i])) {
            best = undoCount - i;
            chosen = undoItems_[i];
        }
    }
    const qsizetype redoCount = redoItems_.size();
    for (qsizetype j = 0; j < redoCount; ++j) {
        if (redoCount - j > best && cache_.contains(redoItems_[j])) {
            best = redoCount - j;
            chosen = redoItems_[j];
        }
    }
    if (best < 0 && cache_.contains(selectItem_)) chosen = selectItem_;
    if (chosen.isNull()) return;
    spill(chosen, cache_.take(chosen));
}

void ImagesUndoManager::didReceiveMemoryWarning()
{
    removeOneObjectFromCache();
    removeOneObjectFromCache();
    const qsizetype remaining = cache_.size();
    maxCacheCount_ = remaining < 4 ? 1 : uint64_t(remaining - 2);
}

void ImagesUndoManager::asynOperator(std::function<void()> block)
{
    if (block) worker_->enqueue(std::move(block));
}

void ImagesUndoManager::clearAllTempFiles()
{
    // The current snapshot stays: bring it back into memory before its file goes.
    const QString current = currentStringItem();
    if (!cache_.contains(current)) {
        const QByteArray data = imageDataOfItem(current);
        if (!data.isNull()) cache_.insert(current, data);
    }
    {
        std::lock_guard lock(inFlightAccess_);
        inFlight_.clear();
    }
    const QStringList names = files_.keys();
    for (const QString &name : names) forgetFile(name);
    reset();
}

void ImagesUndoManager::waitForFileWork() { worker_->waitForDone(); }

} // namespace strokara
