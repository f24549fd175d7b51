/*
 * Keeps one small picture per project, keyed by the project's address and stamped with the path it
 * was made from. A request records a pending entry, then decodes a picture file on the pool or
 * asks the media services for a video's first frame. Both ways end in deliver, which stores the
 * image and emits pictureReady if the entry still names the same path. The entries are touched on
 * the main thread alone, so they need no lock; the pool jobs share just the alive flag.
 */
#include "app/cloud/views/ProjectRowPictures.h"

#include "app/model/document/VideoDataManager.h"
#include "app/model/sources/Model.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/SourceMediaServices.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QThreadPool>
#include <QtGui/QImageReader>

namespace {

// The picture file read at no more than `box`, keeping its aspect.
QImage readScaled(const QString &path, QSize box)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    // The reader gets its size before the read, so the decoder can scale as it goes: 4000x3000 in
    // a box of 160x90 is read at 120x90. Smaller pictures are not enlarged.
    if (full.isValid() && (full.width() > box.width() || full.height() > box.height()))
        reader.setScaledSize(full.scaled(box, Qt::KeepAspectRatio));
    return reader.read();
}

// Row pictures decode two at a time, so the interface keeps a core of its
// own while a screenful of them arrives.
QThreadPool &decodePool()
{
    // The pool is never deleted, so no destructor waits at exit for decodes still running.
    static QThreadPool *pool = [] {
        auto *made = new QThreadPool;
        made->setMaxThreadCount(2);
        return made;
    }();
    return *pool;
}

} // namespace

ProjectRowPictures::ProjectRowPictures(QSize size, QObject *parent)
    : QObject(parent)
    , m_size(size)
    , m_alive(std::make_shared<std::atomic<bool>>(true))
{
}

ProjectRowPictures::~ProjectRowPictures()
{
    // Decodes still queued for this list are skipped.
    m_alive->store(false);
}

QImage ProjectRowPictures::picture(const VideoDataManager *project) const
{
    const auto found = m_entries.constFind(project);
    // An image made for an earlier cover path is withheld, even before a new request replaces it.
    if (found == m_entries.constEnd() || found->medium != project->coverSourcePath()) return QImage();
    return found->image;
}

void ProjectRowPictures::request(const std::shared_ptr<VideoDataManager> &project)
{
    if (!project) return;
    const QString medium = project->coverSourcePath();
    Entry &entry = m_entries[project.get()];
    // A failed decode leaves a null image that is no longer pending, so the next request tries
    // again.
    if (entry.medium == medium && (entry.pending || !entry.image.isNull())) return;
    entry = Entry{medium, QImage(), !medium.isEmpty()};
    if (medium.isEmpty()) return;
    ++m_decodesStarted;
    const VideoDataManager *key = project.get();
    if (Model::sourceTypeWithFilePath(medium) == OVSource::TypePicture) {
        QPointer<ProjectRowPictures> self(this);
        const QSize box = m_size;
        const std::shared_ptr<std::atomic<bool>> alive = m_alive;
        decodePool().start([self, alive, key, medium, box] {
            if (!alive->load()) return;
            const QImage image = readScaled(medium, box);
            // The result goes to the application object's thread, and the list is looked up there,
            // so one destroyed during the decode is noticed before deliver.
            QMetaObject::invokeMethod(qApp, [self, key, medium, image] {
                if (self) self->deliver(key, medium, image);
            });
        });
    } else {
        SourceMediaServices::shared().videoFrameImage(
            medium, 0.0, m_size, this, [this, key, medium](QImage image) { deliver(key, medium, image); });
    }
}

void ProjectRowPictures::forget(const VideoDataManager *project)
{
    m_entries.remove(project);
}

void ProjectRowPictures::deliver(const VideoDataManager *project, const QString &medium, const QImage &image)
{
    const auto found = m_entries.find(project);
    // A project forgotten, or whose first clip changed meanwhile.
    if (found == m_entries.end() || found->medium != medium) return;
    found->pending = false;
    found->image = image;
    emit pictureReady(project);
}
