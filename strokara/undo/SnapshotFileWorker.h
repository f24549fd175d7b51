#pragma once
// The one serial background worker of a snapshot history: every file write,
// read, move and deletion of the history runs here, in the order queued, so
// a read never overtakes the write of the same snapshot and a deletion never
// overtakes its write.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>
#include <memory>

class QThreadPool;

namespace strokara {

class SnapshotFileWorker {
public:
    SnapshotFileWorker();
    // Waits for the queued work.
    ~SnapshotFileWorker();

    SnapshotFileWorker(const SnapshotFileWorker &) = delete;
    SnapshotFileWorker &operator=(const SnapshotFileWorker &) = delete;

    // Queues `block` after everything queued before.
    void enqueue(std::function<void()> block);
    // Runs `block` after everything queued before and waits for it.
    void runAndWait(const std::function<void()> &block);
    // Waits until everything queued so far has run.
    void waitForDone();

    // File steps, run on the worker (blocking, no queueing of their own).
    // Writes atomically (temporary file, then rename); false on failure.
    static bool writeFile(const QString &path, const QByteArray &data);
    // Deletes a file (never a folder); true when it is gone.
    static bool removeFile(const QString &path);
    // The file's bytes; a null array when it cannot be read.
    static QByteArray readFile(const QString &path);

private:
    std::unique_ptr<QThreadPool> m_pool;
};

} // namespace strokara
