/*
 * Carries a save through three steps that must run in order. The constructor copies what is to be
 * written out of the document, write() works from that copy alone, and finish() brings the outcome
 * back to the document and its pictures. An error met in the constructor is kept, returned by
 * write() before it touches the disk, and meant to reach finish() as its argument. The atomic
 * count of written pictures tells finish() how far write() came.
 */
#include "app/model/document/ProjectSaveSnapshot.h"

#include "app/model/document/ProjectFileCodec.h"
#include "app/model/document/ProjectFileKeys.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/sources/Model.h"
#include "platform/foundation/GeometryText.h"
#include "platform/foundation/PropertyList.h"

#include <QtCore/QDir>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSaveFile>

namespace {

Q_LOGGING_CATEGORY(lcSave, "quiblet.model.save")

using Kind = platform::Error::Kind;

using namespace ProjectFileKeys;

// Writes the bytes atomically; a full disk is told apart.
platform::Error writeBytes(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes to a temporary and replaces the target only in commit(), so a short write
    // leaves the old file as it was.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit()) return {};
    // Read before cancelWriting(), which sets an error of its own.
    const bool full = file.error() == QFileDevice::ResourceError;
    file.cancelWriting();
    if (full) return platform::Error::make(Kind::NoSpace, QStringLiteral("no space left to write \"%1\"").arg(path));
    return platform::Error::make(Kind::WriteFailed, QStringLiteral("cannot write \"%1\"").arg(path));
}

} // namespace

ProjectSaveSnapshot::ProjectSaveSnapshot(VideoDataManager &document)
    : m_document(&document)
    , m_changeCount(document.m_changeCount)
{
    VideoDataManager &d = document;
    // Contents that were never read cannot have changed, unless a setting
    // did: then they are read, to be written with it.
    if (!d.m_contentsLoaded && !d.m_needSave) {
        m_nothingToDo = true;
        return;
    }
    d.ensureContentsLoaded();
    // Stopping here leaves no picture handed out, so finish() has only the error to log.
    if (d.m_unreadableFile && !d.moveUnreadableFileAside()) {
        m_error = platform::Error::make(Kind::WriteFailed, QStringLiteral("cannot keep the unreadable project file"));
        return;
    }

    // Without a changed setting the stored version is kept, so that saving alone does not alter
    // the bytes.
    m_modifiedVersion = d.m_needSave ? VideoDataManager::versionNow() : d.m_modifiedVersion;

    // The changed pictures first: handed out, their records no longer
    // write them.
    for (const auto &source : d.m_annotationsAry) {
        const auto picture = std::dynamic_pointer_cast<OVImageSource>(source);
        if (!picture) continue;
        if (std::optional<OVImageSource::PictureWrite> write = picture->pictureWriteFor(d.m_projectPath))
            m_pictures.push_back({picture, std::move(*write)});
    }

    QVariantList sources;
    sources.reserve(qsizetype(d.m_annotationsAry.size() + d.m_videoMaterialAry.size()));
    for (const auto &source : d.m_annotationsAry)
        sources.append(source->sourceInfoWithScale(d.m_scale, d.m_projectPath));
    for (const auto &source : d.m_videoMaterialAry)
        sources.append(source->sourceInfoWithScale(d.m_scale, d.m_projectPath));

    QVariantList orbits;
    for (const auto &orbit : d.m_orbits)
        orbits.append(orbit->orbitInfo());

    // Starting from the last known contents carries along keys that are not set below.
    QVariantMap info = d.m_videoInfo;
    info.insert(kSources, sources);
    info.insert(kOrbits, orbits);
    // Stored as text, so a rate of 30 becomes "30", whereas the scale below stays a number.
    info.insert(kFrameRate, QString::number(d.m_frameRate));
    info.insert(kVideoCreatSizeType, QString::number(uint32_t(d.m_videoCreatSizeType)));
    info.insert(kVideoSize, platform::stringFromSize(d.m_videoSize));
    info.insert(kScale, double(d.m_scale));
    // An empty colour must remove the key, since the copied map may still hold an earlier one.
    const QString background = Model::hexStringWithAlphaColor(d.m_backgroundColor);
    if (background.isEmpty())
        info.remove(kBackgroundColor);
    else
        info.insert(kBackgroundColor, background);
    info.insert(kPlayDuration, d.m_playDuration);
    info.insert(kProjectId, d.m_projectID);
    if (m_modifiedVersion.isEmpty())
        info.remove(kModifiedVersion);
    else
        info.insert(kModifiedVersion, m_modifiedVersion);
    info.insert(kSourcesLibrary, d.m_sourceLibraryAry);

    // Empty bytes mean that the fast writer declined the value, not that the project is empty; the
    // platform's writer then tries.
    m_bytes = ProjectFileCodec::xmlData(info, d.m_fileSizeHint);
    if (m_bytes.isEmpty())
        m_bytes = platform::PropertyList::xmlData(info);
    if (m_bytes.isEmpty()) {
        m_error = platform::Error::make(Kind::WriteFailed, QStringLiteral("the project cannot be written as a property list"));
        return;
    }
    m_filePath = QDir(d.m_projectPath).filePath(kProjectFileName);
    // Equal bytes are not enough to skip writing: the file on disk must also be the one last
    // noted.
    m_writeFile = !(m_bytes == d.m_fileBytes && d.isFileOnDiskUnchanged());
    // The sources are written anew from the list at every save; holding
    // their records here too would keep the sources from rewriting them in
    // place.
    info.remove(kSources);
    m_info = std::move(info);
}

platform::Error ProjectSaveSnapshot::write(platform::FileJob::Control &control)
{
    if (m_nothingToDo || !m_error.isNull()) return m_error;
    // With three pictures and the project file there are four steps, so the pictures report 0.25,
    // 0.5 and 0.75.
    const double steps = double(m_pictures.size()) + (m_writeFile ? 1 : 0);
    double done = 0;
    for (const PictureWrite &picture : m_pictures) {
        if (control.isCancelled()) return platform::Error::make(Kind::Cancelled, QStringLiteral("cancelled"));
        control.setPhase(QStringLiteral("Saving sketches"));
        const platform::Error error = OVImageSource::writePicture(picture.write);
        if (!error.isNull()) return error;
        // Counted only after success and in list order, so the count marks off the written front
        // part of the list.
        ++m_picturesWritten;
        control.setProgress(++done / steps);
    }
    // The project file names the pictures: it is written only once they
    // all are.
    if (!m_writeFile) return {};
    if (control.isCancelled()) return platform::Error::make(Kind::Cancelled, QStringLiteral("cancelled"));
    control.setPhase(QStringLiteral("Saving the project"));
    return writeBytes(m_filePath, m_bytes);
}

// Must also run after a failure or cancellation, because each picture handed out is answered here,
// even if the document is gone by then. It moves the captured contents away, so it can run only
// once.
void ProjectSaveSnapshot::finish(const platform::Error &error)
{
    // Pictures written before a failure are in their files all the same.
    const std::size_t written = m_picturesWritten.load();
    // If the second of three pictures failed, the count is 1: the first is reported as written,
    // the other two as not.
    for (std::size_t i = 0; i < m_pictures.size(); ++i) {
        if (const auto source = m_pictures[i].source.lock())
            source->pictureWriteEnded(m_pictures[i].write, i < written);
    }
    VideoDataManager *d = m_document.data();
    if (!d || m_nothingToDo) return;
    if (!error.isNull()) {
        qCWarning(lcSave) << "Cannot save the project in" << d->m_projectPath << ':' << error.message();
        return;
    }
    // An edit made during the write raises no error, but its change is not in the file. The
    // document then keeps its version and its need to save, so the next save picks the edit up.
    const bool changedMeanwhile = d->m_changeCount != m_changeCount;
    if (!changedMeanwhile)
        d->m_modifiedVersion = m_modifiedVersion;
    // Recorded even after such an edit, as these are the contents now on disk against which the
    // next save compares.
    d->m_videoInfo = std::move(m_info);
    d->m_fileSizeHint = m_bytes.size();
    d->noteFileOnDisk(m_bytes);
    d->postSyncStatus();
    if (!changedMeanwhile)
        d->m_needSave = false;
}
