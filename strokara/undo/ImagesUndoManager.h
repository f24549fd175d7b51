#pragma once
// The canvas's snapshot history: an UndoManager that keeps one whole-canvas
// pixel block (width x height x 4 bytes, no header) per item name.
//
// Snapshots stay in memory up to maxCacheCount (+1); beyond that the one
// farthest from the current step is spilled to a file named after its item
// in a private folder of this history (a unique "TempDirectory-XXXXXX"
// under the Caches folder). One serial background worker does every file
// step. A spilled snapshot stays readable from memory until its write has
// finished, and for good when the write fails. The history deletes only the
// files and the folder it created.
//
// Owned by its canvas; all calls on the canvas's main thread. The history
// clears itself when the application stops being active or quits.

#include "strokara/undo/UndoManager.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QImage>

#include <functional>
#include <memory>
#include <mutex>

class QObject;

namespace strokara {

class SnapshotFileWorker;

class ImagesUndoManager : public UndoManager {
public:
    ImagesUndoManager();
    // The history with `data` as the snapshot of the current item.
    explicit ImagesUndoManager(const QByteArray &data);
    // The history with the picture's PNG encoding in the current item's file.
    explicit ImagesUndoManager(const QImage &image);
    // Waits for the file work, deletes the history's files and its folder.
    ~ImagesUndoManager() override;

    void setCurrentItemWithImageData(const QByteArray &data);
    void setCurrentItemWithImage(const QImage &image);
    void resetWithImageDataOfCurrentItem(const QByteArray &data);
    void resetWithImageOfCurrentItem(const QImage &image);

    // A new step holding `data` under a new time-stamp name; true.
    bool addItemWithImageData(const QByteArray &data);
    bool addItemWithImage(const QImage &image);

    // The snapshot of the current item (of `name`); a null array when it
    // cannot be had (never stored, or its file cannot be read).
    QByteArray currentImageDataOfItem();
    QByteArray imageDataOfItem(const QString &name);
    // The picture in the current item's file.
    QImage currentImageItem();

    // tempDirectory / name (+ "." + extension when one is set); empty for a
    // name that is not a plain file name or when there is no folder.
    QString pathWithName(const QString &name) const;
    QString currentPathOfItem() const { return pathWithName(currentStringItem()); }

    qsizetype curCacheCount() const { return m_cache.size(); }
    bool isCached(const QString &name) const { return m_cache.contains(name); }
    uint64_t maxCacheCount() const { return m_maxCacheCount; }
    void setMaxCacheCount(uint64_t count) { m_maxCacheCount = count; }
    // undoStepCount = n (1 for 0); maxCacheCount = 1 when n < 2, else n / 2.
    void setUndoStepCount(uint64_t count) override;

    QString tempDirectory() const { return m_tempDirectory; }
    // Moves the history's files into `path` (created when missing) and
    // removes the old folder when the history created it and it is empty.
    void setTempDirectory(const QString &path);
    QString filePathExtension() const { return m_filePathExtension; }
    void setFilePathExtension(const QString &extension) { m_filePathExtension = extension; }

    void clearUndoItems() override;
    void clearRedoItems() override;

    // Writes `data` atomically to `path` on the worker, or deletes the file
    // there (never a folder) for null data. Nothing for an empty path.
    void writeData(const QByteArray &data, const QString &path);
    void writeImage(const QImage &image, const QString &path);
    // Drops the names' snapshots from memory and deletes their files.
    void removeImageWithNames(const QStringList &names);
    // Spills the cached snapshot farthest from the current step.
    void removeOneObjectFromCache();
    void didReceiveMemoryWarning();
    // Runs `block` on the history's worker, after the file work queued before.
    void asynOperator(std::function<void()> block);
    // Empties the history (keeping the current snapshot in memory) and
    // deletes every file it wrote.
    void clearAllTempFiles();
    // Blocks until the file work queued so far has finished.
    void waitForFileWork();

private:
    void storeData(const QString &name, const QByteArray &data);
    void spill(const QString &name, const QByteArray &data);
    void forgetFile(const QString &name);
    QByteArray inFlightData(const QString &name) const;
    bool nameInUse(const QString &name) const;

    QString m_tempDirectory;
    bool m_createdTempDirectory = false;
    QString m_filePathExtension;
    uint64_t m_maxCacheCount = 50;
    QHash<QString, QByteArray> m_cache;
    // Files this history wrote: item name -> path.
    QHash<QString, QString> m_files;
    // Spilled snapshots whose file is not (yet) known to be good; the worker
    // drops an entry once its write succeeded.
    struct InFlight {
        QByteArray data;
        uint64_t ticket = 0;
    };
    mutable std::mutex m_inFlightAccess;
    QHash<QString, InFlight> m_inFlight;
    uint64_t m_nextTicket = 1;
    std::unique_ptr<SnapshotFileWorker> m_worker;
    std::unique_ptr<QObject> m_observer;
};

} // namespace strokara
