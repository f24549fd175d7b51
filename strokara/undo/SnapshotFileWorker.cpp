/*
 * Runs blocks one after another on a pool with a single thread and supplies the blocking file
 * steps they use. Callers either queue a block and go on, or wait for its result with runAndWait.
 */
#include "strokara/undo/SnapshotFileWorker.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QThreadPool>

#include <future>

namespace strokara {

SnapshotFileWorker::SnapshotFileWorker() : m_pool(std::make_unique<QThreadPool>())
{
    // One thread: the pool runs tasks of equal priority first in, first out.
    m_pool->setMaxThreadCount(1);
}

SnapshotFileWorker::~SnapshotFileWorker() { waitForDone(); }

void SnapshotFileWorker::enqueue(std::function<void()> block) { m_pool->start(std::move(block)); }

// The block and the promise are captured by reference, which holds because this call does not
// return before set_value. Calling it from the worker would deadlock.
void SnapshotFileWorker::runAndWait(const std::function<void()> &block)
{
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    m_pool->start([&block, &done] {
        block();
        done.set_value();
    });
    finished.wait();
}

void SnapshotFileWorker::waitForDone() { m_pool->waitForDone(); }

bool SnapshotFileWorker::writeFile(const QString &path, const QByteArray &data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (file.write(data) != data.size()) {
        // Without this, commit could put a partial file in place of the old one.
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool SnapshotFileWorker::removeFile(const QString &path)
{
    const QFileInfo info(path);
    // A missing file counts as removed. exists() follows links, so a dangling link needs its own
    // test.
    if (!info.exists() && !info.isSymLink()) return true;
    if (info.isDir() && !info.isSymLink()) return false;
    return QFile::remove(path);
}

QByteArray SnapshotFileWorker::readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QByteArray();
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) return QByteArray();
    if (data.isNull()) data = QByteArray("", 0); // an empty file still is a file
    return data;
}

} // namespace strokara
