/*
 * Finds out in the background whether library files exist, how long they run and what they look
 * like, and keeps the answers by path. request() stores an empty entry and starts a worker; the
 * answer is posted to the application's thread, which fills the entry and emits probed(). A video
 * is answered in two steps, its length first and its frame later. A generation number ties each
 * answer to its request, so that late ones are dropped.
 */
#include "app/library/media/LibraryProbes.h"

#include "app/model/sources/SourceMediaServices.h"

#include "platform/foundation/PictureSizeGuard.h"
#include "platform/foundation/ThreadPriority.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QThreadPool>
#include <QtGui/QImageReader>

namespace {

constexpr int kVideo = 1;
constexpr int kPicture = 2;
constexpr int kAudio = 3;

// The picture decoded straight at (about) the row size.
QImage rowPicture(const QString &path, QSize size)
{
    if (!platform::isPictureSizeAcceptable(path)) return {};
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // Asked before decoding, so that a large picture can be read at a reduced size.
    const QSize full = reader.size();
    // Shrinks but never enlarges. For a 38 x 38 row, 4000 x 3000 becomes 38 x 28; a strip of 10000
    // x 10 would come to 38 x 0, which expandedTo() raises to 38 x 1.
    if (full.isValid() && (full.width() > size.width() || full.height() > size.height()))
        reader.setScaledSize(full.scaled(size, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    return reader.read();
}

// Two threads of their own below the interface's priority, so a large
// library never crowds out painting and playback.
QThreadPool &probePool()
{
    // Never deleted, so leaving the program does not wait here for a running probe, as the pool's
    // destructor would.
    static QThreadPool *pool = [] {
        auto *made = new QThreadPool;
        made->setMaxThreadCount(2);
        return made;
    }();
    return *pool;
}

void lowerThisThreadOnce()
{
    // One flag per thread: each pool thread lowers itself on its first probe and skips the call
    // afterwards.
    thread_local bool lowered = false;
    if (!std::exchange(lowered, true)) platform::lowerCurrentThreadPriority(8);
}

} // namespace

LibraryProbes::LibraryProbes(QSize pictureSize, QObject *parent) : QObject(parent), m_pictureSize(pictureSize) {}

// Null means not requested, or forgotten since. The pointer leads into m_probes, so do not hold it
// across request() or forget().
const LibraryProbes::Probe *LibraryProbes::probe(const QString &path) const
{
    const auto found = m_probes.constFind(path);
    return found == m_probes.cend() ? nullptr : &found.value();
}

void LibraryProbes::forget(const QString &path)
{
    // A path has a generation only while its request is open, so a finished one does not lower the
    // count twice.
    if (m_generations.remove(path)) --m_pending;
    m_probes.remove(path);
}

void LibraryProbes::request(const QString &path, int type)
{
    // Finished entries count as well; to probe a file again, call forget() first.
    if (m_probes.contains(path)) return;
    m_probes.insert(path, Probe{});
    // value() gives 0 for a path without an entry, so these numbers must start above 0 for answers
    // to forgotten paths to be dropped.
    const quint64 generation = m_nextGeneration++;
    m_generations.insert(path, generation);
    ++m_pending;
    struct Found {
        bool exists = false;
        double duration = 0.0;
        QImage picture;
    };
    const QSize size = m_pictureSize;
    // Captures copies and not this, because the object may be destroyed while the worker runs.
    const auto probeFile = [path, type, size] {
            lowerThisThreadOnce();
            Found found;
            found.exists = QFileInfo::exists(path);
            if (!found.exists) return found;
            if (type == kVideo)
                found.duration = SourceMediaServices::shared().videoDuration(path);
            else if (type == kAudio)
                found.duration = SourceMediaServices::shared().audioDuration(path);
            else if (type == kPicture)
                found.picture = rowPicture(path, size);
            return found;
        };
    const auto answered = [this, path, type, generation](const Found &found) {
            // The path may have been forgotten, or requested anew, while the worker ran.
            if (m_generations.value(path) != generation) return;
            Probe &probe = m_probes[path];
            probe.done = true;
            probe.exists = found.exists;
            probe.duration = found.duration;
            probe.picture = found.picture;
            // Audio, pictures and missing files are complete with this one answer.
            if (type != kVideo || !found.exists) {
                probe.pictureDone = true;
                finish(path, generation);
                return;
            }
            // Announces the length before the frame is there. A listener may call forget() here,
            // so the probe reference is not used after this.
            emit probed(path);
            SourceMediaServices::shared().videoFrameImage(path, 0.0, m_pictureSize, this,
                                                          [this, path, generation](const QImage &frame) {
                                                              if (m_generations.value(path) != generation) return;
                                                              Probe &held = m_probes[path];
                                                              held.picture = frame;
                                                              held.pictureDone = true;
                                                              finish(path, generation);
                                                          });
        };
    const QPointer<LibraryProbes> guard(this);
    probePool().start([guard, probeFile, answered] {
        const Found found = probeFile();
        // Posted to qApp, which does not depend on this object still existing; the guard is tested
        // there, right before use, not on the worker.
        QMetaObject::invokeMethod(qApp, [guard, answered, found] {
            if (guard) answered(found);
        });
    });
}

void LibraryProbes::finish(const QString &path, quint64 generation)
{
    // The count drops before the signal, so a listener already finds this request closed.
    if (m_generations.value(path) == generation) {
        m_generations.remove(path);
        --m_pending;
    }
    emit probed(path);
}
