// The project document: loading, saving, renaming and the observable state.

#include "app/model/document/VideoDataManager.h"

#include "app/model/document/DocumentProjectContext.h"
#include "app/model/document/ProjectFileCodec.h"
#include "app/model/document/ProjectFileKeys.h"
#include "app/model/document/ProjectFolderFiles.h"
#include "app/model/document/ProjectSaveSnapshot.h"
#include "app/model/document/VideoDataUndoRecorder.h"
#include "app/model/sources/Model.h"
#include "app/model/sources/OVImageSource.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/StoredValue.h"
#include "platform/foundation/BackgroundBatch.h"
#include "platform/foundation/FileJob.h"
#include "platform/foundation/GeometryText.h"
#include "platform/foundation/NotificationCenter.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QRandomGenerator>
#include <QtCore/QSet>

#include <algorithm>
#include <cmath>
#include <optional>

#include <dirent.h>
#include <sys/stat.h>


namespace {

// Reads a project folder's file into memory, hands out and changes that state, and writes it back.
// The constructor always reads the settings and, for a full load, also the sources, tracks and
// library; a listing leaves those until ensureContentsLoaded asks for them. Everything read passes
// through fillSettings and fillContents, and fillContents appends sources and tracks, so those
// lists must be empty beforehand. The saved bytes and the file's identity are remembered together
// so that a later save can tell whether the disk still matches. A save or a reload first waits for
// a background save still running.
Q_LOGGING_CATEGORY(lcDocument, "quiblet.model.document")

using namespace ProjectFileKeys;

const QString kFilePath = QStringLiteral("filePath");
const QString kTypeKey = QStringLiteral("type");
const QString kImageTypeKey = QStringLiteral("imageType");
constexpr qint64 kVideoType = 1;
constexpr qint64 kPictureType = 2;
// Compared with a record's "imageType", not its "type", although the value equals kPictureType.
constexpr qint64 kTrackPicture = 2;

const QString kDefaultBackground = QStringLiteral("#CCCCCC");
// These defaults serve a new project and also replace an unusable rate or scale read from a file.
constexpr int64_t kDefaultFrameRate = 24;
constexpr int32_t kDefaultSizeType = 3;
constexpr float kDefaultScale = 1.0f;
constexpr int kAudioType = 3;

// A value of the file that is a string, or a number written by someone
// else, as text.
QString plistText(const QVariant &value)
{
    // A project id stored as the integer 123 reads as "123"; types not listed here, such as
    // booleans, dates or lists, give an empty string.
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return platform::stringFromNumber(value.toDouble());
    default:
        return {};
    }
}

// The names in the folder, read once, so that a large project asks the
// file system only for the parameter files that are there; none when the
// folder cannot be listed.
std::optional<QSet<QString>> fileNamesInFolder(const QString &folderPath)
{
    DIR *folder = ::opendir(QFile::encodeName(folderPath).constData());
    // No value is different from an empty set: fillContents then tries the parameter file of every
    // source instead of skipping them all.
    if (!folder)
        return std::nullopt;
    QSet<QString> names;
    while (const dirent *entry = ::readdir(folder))
        names.insert(QFile::decodeName(entry->d_name));
    ::closedir(folder);
    return names;
}

// The whole file, or nothing when it cannot be read.
QByteArray readWholeFile(const QString &path)
{
    QFile file(path);
    // An empty file and an unreadable one look the same to callers, which treat both as holding no
    // project.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The medium of the first track clip of a project file (a video, or a
// picture on a track), for the cover of a listed project.
QString firstClipPath(const QVariantMap &dict)
{
    const QVariantList sources = dict.value(kSources).toList();
    for (const QVariant &entry : sources) {
        const QVariantMap record = entry.toMap();
        const qint64 type = StoredValue::integerValue(record.value(kTypeKey));
        // Pictures with another image type are passed over, so a project holding only those has no
        // cover. The search ends at the first match even if its path is empty.
        if (type == kVideoType || (type == kPictureType && StoredValue::integerValue(record.value(kImageTypeKey)) == kTrackPicture))
            return StoredValue::stringValue(record.value(kFilePath));
    }
    return {};
}

} // namespace

VideoDataManager::FileIdentity VideoDataManager::identityOf(const QString &path)
{
    // Size, nanosecond time and inode together also catch a file swapped for another of equal
    // length. A time of 2 s and 5 ns becomes 2000000005.
    struct stat info {};
    // The default identity has size -1, which isFileOnDiskUnchanged takes as "no file known".
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return {qint64(info.st_size), qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
            quint64(info.st_ino)};
}

QString VideoDataManager::versionNow()
{
    // Whole seconds since the epoch, rounded to the nearest: 1700000000600 ms gives "1700000001".
    const double seconds = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    return QString::asprintf("%.0f", seconds);
}

VideoDataManager::VideoDataManager(const QString &folderPath, QObject *parent)
    : VideoDataManager(folderPath, Load::Contents, parent)
{
}

// The context is the last member declared, so the others are initialised when it receives the
// document, and it exists before fillContents hands it to the sources.
VideoDataManager::VideoDataManager(const QString &folderPath, Load load, QObject *parent)
    : QObject(parent)
    , m_projectContext(std::make_shared<DocumentProjectContext>(*this))
{
    // cleanPath drops a trailing slash; with one, fileName() would be empty and the project would
    // get no name.
    const QString path = QDir::cleanPath(folderPath);
    // The name is still empty here, so this call only takes the name over and renames nothing on
    // disk.
    setProjectName(QFileInfo(path).fileName());
    m_projectPath = path;

    const QString filePath = QDir(m_projectPath).filePath(kProjectFileName);
    const QByteArray bytes = readWholeFile(filePath);
    // Empty bytes give an invalid variant, so a missing, empty or undecodable file ends in the
    // new-project branch below.
    const QVariant root = bytes.isEmpty() ? QVariant() : ProjectFileCodec::readData(bytes);
    if (root.typeId() == QMetaType::QVariantMap) {
        m_fileSizeHint = bytes.size();
        const QVariantMap dict = root.toMap();
        fillSettings(dict);
        if (load == Load::Contents) {
            fillContents(dict);
            noteFileOnDisk(bytes);
            // Saves cut short by a killed process left their temporaries.
            ProjectFolderFiles::removeInterruptedSaves(m_projectPath);
        } else {
            // Set before any source can exist, so contents read later on demand put their media
            // work off. m_contentsLoaded stays false, which is what triggers that later read.
            m_mediaActive = false;
            m_listingCoverPath = firstClipPath(dict);
        }
    } else {
        // Only a file that exists is flagged; a folder without one is simply a new project and has
        // nothing to keep aside.
        if (QFileInfo::exists(filePath)) {
            m_unreadableFile = true;
            qCWarning(lcDocument) << "The project file" << filePath
                                  << "cannot be read; it is kept aside at the next save.";
        }
        setupNewProject();
        m_mediaActive = load == Load::Contents;
    }
    // Covers new projects and files without an id. The project is not marked as changed for it.
    if (m_projectID.isEmpty())
        m_projectID = randomProjectID();
}

VideoDataManager::~VideoDataManager() = default;

void VideoDataManager::ensureContentsLoaded() const
{
    // The contents are a cache of the project file: reading them changes
    // nothing a caller can see but the lists.
    if (!m_contentsLoaded && !m_loadingContents)
        const_cast<VideoDataManager *>(this)->loadContents();
}

// Reads only the contents. The settings stay as they are in memory, so a value changed while the
// project was merely listed is not overwritten by the file.
void VideoDataManager::loadContents()
{
    // Stops ensureContentsLoaded from starting a second load if an accessor is called while this
    // one runs.
    m_loadingContents = true;
    const QString filePath = QDir(m_projectPath).filePath(kProjectFileName);
    // A file already found unreadable is not tried again; the document gets the lists of a new
    // project instead.
    const QByteArray bytes = m_unreadableFile ? QByteArray() : readWholeFile(filePath);
    const QVariant root = bytes.isEmpty() ? QVariant() : ProjectFileCodec::readData(bytes);
    if (root.typeId() == QMetaType::QVariantMap) {
        m_fileSizeHint = bytes.size();
        fillContents(root.toMap());
        noteFileOnDisk(bytes);
        ProjectFolderFiles::removeInterruptedSaves(m_projectPath);
    } else {
        setupNewLists();
    }
    m_contentsLoaded = true;
    m_loadingContents = false;
}

void VideoDataManager::openContents()
{
    // Must come before the load, because fillContents defers media work while this flag is false.
    // Contents loaded earlier get their deferred work from startMediaWork.
    m_mediaActive = true;
    ensureContentsLoaded();
    startMediaWork();
}

void VideoDataManager::startMediaWork()
{
    for (const auto &source : m_allSources)
        source->startMediaWork();
}

bool VideoDataManager::closeContents()
{
    // Cleared even when the contents have to stay, so sources loaded from now on are deferred
    // either way.
    m_mediaActive = false;
    if (!m_contentsLoaded || m_needSave || m_syncStatus != 0 || m_syncModel || runningSave())
        return false;
    // Only what loadContents can rebuild from the file goes, along with the selection and any
    // prepared move. Name, size, frame rate and the other settings remain for the project list.
    m_allSources.clear();
    m_annotationsAry.clear();
    m_videoMaterialAry.clear();
    m_transitionsOfMaterial.clear();
    m_orbits.clear();
    m_sourceLibraryAry.clear();
    m_videoInfo.clear();
    m_currentSource.reset();
    m_movePrepared = false;
    m_preparedClip.reset();
    m_preparedStarts.clear();
    // Bytes and identity go together; without an identity the file on disk counts as changed until
    // the next read or write.
    m_fileBytes.clear();
    m_fileIdentity = {};
    m_contentsLoaded = false;
    return true;
}

QString VideoDataManager::coverSourcePath() const
{
    // Answers without loading the contents, so a list of projects can ask for each cover cheaply.
    if (!m_contentsLoaded)
        return m_listingCoverPath;
    return m_videoMaterialAry.empty() ? QString() : m_videoMaterialAry.front()->filePath();
}

void VideoDataManager::setNeedSave(bool needSave)
{
    m_needSave = needSave;
    // Counts each marking, not just the flag's change from false to true: an edit made while the
    // flag is already set must still be noticeable to a running save. Clearing the flag leaves the
    // count alone.
    if (needSave)
        ++m_changeCount;
}

void VideoDataManager::markModified()
{
    setNeedSave(true);
    m_modifiedVersion = versionNow();
}

// Call it straight after the read or write, so that the bytes and the identity describe the same
// file.
void VideoDataManager::noteFileOnDisk(const QByteArray &bytes)
{
    m_fileBytes = bytes;
    m_fileIdentity = identityOf(QDir(m_projectPath).filePath(kProjectFileName));
}

bool VideoDataManager::isFileOnDiskUnchanged() const
{
    // The size check matters: if the file was missing before and is missing now, both identities
    // are the default and would compare equal.
    return m_fileIdentity.size >= 0 && identityOf(QDir(m_projectPath).filePath(kProjectFileName)) == m_fileIdentity;
}

void VideoDataManager::setupNewLists()
{
    m_videoInfo.clear();
    m_orbits.clear();
    // A project has at least one track, so an empty one starts with a single plain track.
    m_orbits.push_back(std::make_shared<OrbitProperty>());
    // Marks the lists as complete, so that no accessor goes to the file for them.
    m_contentsLoaded = true;
}

void VideoDataManager::setupNewProject()
{
    setupNewLists();
    m_frameRate = kDefaultFrameRate;
    m_scale = kDefaultScale;
    m_videoSize = QSizeF(1920, 1080);
    m_videoCreatSizeType = kDefaultSizeType;
    m_backgroundColor = Model::colorWithHexString(kDefaultBackground);
    m_playDuration = 0.0;
    m_currentTime = 0.0;
    m_needSave = false;
}

bool VideoDataManager::update()
{
    // A background save may still be replacing the file that is about to be read.
    waitForSave();
    const QByteArray bytes = readWholeFile(QDir(m_projectPath).filePath(kProjectFileName));
    const QVariant root = bytes.isEmpty() ? QVariant() : ProjectFileCodec::readData(bytes);
    // The file is decoded before anything is cleared, so a failed read leaves the document
    // untouched.
    if (root.typeId() != QMetaType::QVariantMap)
        return false;
    // fillContents appends to these four lists; without clearing them, each reload would double
    // the sources and tracks.
    m_allSources.clear();
    m_videoMaterialAry.clear();
    m_annotationsAry.clear();
    m_orbits.clear();
    fetchDataWithDict(root.toMap());
    noteFileOnDisk(bytes);
    m_fileSizeHint = bytes.size();
    // The file has just been read, so the next save must not move it aside.
    m_unreadableFile = false;
    if (m_mediaActive)
        startMediaWork();
    // Sent last, so observers find the new lists and settings complete.
    emit sourcesReloaded();
    return true;
}

void VideoDataManager::fetchDataWithDict(const QVariantMap &dict)
{
    fillContents(dict);
    fillSettings(dict);
}

void VideoDataManager::fillContents(const QVariantMap &dict)
{
    // Set first, so that an accessor used while the lists are being filled returns them as they
    // stand instead of loading the file again.
    m_contentsLoaded = true;
    m_videoInfo = dict;

    // The paths already listed, so that loading a large project stays linear.
    QSet<QString> listed;
    m_sourceLibraryAry.clear();
    const QVariantList library = dict.value(kSourcesLibrary).toList();
    for (const QVariant &entry : library) {
        // Entries that are not dictionaries are dropped, here and among the sources below, and the
        // rest still load.
        if (entry.typeId() != QMetaType::QVariantMap)
            continue;
        m_sourceLibraryAry.append(entry);
        listed.insert(entry.toMap().value(kFilePath).toString());
    }
    // Adds media that the sources use but the library lacks. With a.mp4 in the library and clips
    // using a.mp4, b.mp4 and b.mp4, the result is a.mp4, b.mp4.
    auto list = [&](const QString &path) {
        if (path.isEmpty() || listed.contains(path))
            return;
        listed.insert(path);
        m_sourceLibraryAry.append(QVariantMap{{kFilePath, path}});
    };

    // The pictures of all sources start loading together once the lists
    // are filled; a project that is only read starts none.
    const platform::BackgroundBatch pictureLoads;
    // Works through its lifetime: while it holds a deferral, sources created below start no media
    // work, so it has to last until the function ends.
    std::optional<OVSource::MediaDeferral> deferral;
    if (!m_mediaActive)
        deferral.emplace();
    const std::optional<QSet<QString>> folderNames = fileNamesInFolder(m_projectPath);
    const QVariantList sources = dict.value(kSources).toList();
    m_allSources.reserve(m_allSources.size() + size_t(sources.size()));
    for (const QVariant &entry : sources) {
        if (entry.typeId() != QMetaType::QVariantMap)
            continue;
        SourcePtr source = OVSource::sourceWithInfo(entry.toMap());
        if (!source)
            continue;
        // Given before the parameter file is read, so the source knows its document by then.
        source->setProjectContext(m_projectContext);
        // A source whose file is not in the folder listing is not asked to read it, which saves a
        // failed open for each.
        if (!folderNames || folderNames->contains(source->parameterSaveName()))
            source->readParameterWithProjectPath(m_projectPath);
        m_allSources.push_back(source);
        if (source->isTrackClip()) {
            list(source->filePath());
            m_videoMaterialAry.push_back(source);
        } else {
            // Of the sources that are not track clips, only audio adds its path to the library.
            if (source->sourceType() == kAudioType)
                list(source->filePath());
            m_annotationsAry.push_back(source);
        }
    }

    const QVariantList orbits = dict.value(kOrbits).toList();
    for (const QVariant &entry : orbits)
        m_orbits.push_back(std::make_shared<OrbitProperty>(entry.toMap()));
    // Needs both the clips and the tracks of the file, so it runs after both are filled.
    ensureTracksForClips();
}

void VideoDataManager::fillSettings(const QVariantMap &dict)
{
    // Older or foreign files may lack these; a rate or scale of 0 would
    // divide later, so they read as the new-project values.
    m_frameRate = StoredValue::integerValue(dict.value(kFrameRate));
    if (m_frameRate <= 0)
        m_frameRate = kDefaultFrameRate;
    m_scale = StoredValue::floatValue(dict.value(kScale));
    // Written as a negated comparison so that NaN fails it too; isfinite then rejects infinity.
    if (!(m_scale > 0.0f) || !std::isfinite(m_scale))
        m_scale = kDefaultScale;
    m_videoSize = platform::sizeFromString(plistText(dict.value(kVideoSize)));
    m_videoCreatSizeType = int32_t(StoredValue::integerValue(dict.value(kVideoCreatSizeType)));
    m_backgroundColor = Model::colorWithHexString(plistText(dict.value(kBackgroundColor)));
    m_playDuration = double(StoredValue::floatValue(dict.value(kPlayDuration)));
    m_projectID = plistText(dict.value(kProjectId));
    m_modifiedVersion = plistText(dict.value(kModifiedVersion));
}

void VideoDataManager::ensureTracksForClips()
{
    // Every project has a track, and every clip's track exists, so that no
    // clip of a damaged file is lost or points past the track list. A track
    // number far past any real project's joins the last track instead.
    constexpr int64_t kMostTracks = 16;
    // With 2 tracks the limit is 16: a clip on track 5 stays there and the list grows to 6, while
    // one on track 99 moves to 15 and the list grows to 16. With 20 tracks, track 99 becomes 19.
    const int64_t limit = std::max<int64_t>(int64_t(m_orbits.size()), kMostTracks);
    int64_t highest = 0;
    for (const auto &clip : m_videoMaterialAry) {
        // A negative track number becomes 0, the first track.
        const int64_t track = std::clamp<int64_t>(clip->orbitIndex(), 0, limit - 1);
        if (track != clip->orbitIndex())
            clip->setOrbitIndex(track);
        highest = std::max(highest, track);
    }
    // highest starts at 0, so a project without clips still gets one track.
    while (int64_t(m_orbits.size()) <= highest)
        m_orbits.push_back(std::make_shared<OrbitProperty>());
}

bool VideoDataManager::moveUnreadableFileAside()
{
    const QDir folder(m_projectPath);
    const QString current = folder.filePath(kProjectFileName);
    // Nothing is left to preserve, so the flag is dropped and the save can go on.
    if (!QFileInfo::exists(current)) {
        m_unreadableFile = false;
        return true;
    }
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = folder.filePath(QStringLiteral("quiblet.unreadable-%1.plist").arg(stamp));
    // Two files set aside within the same second get -1, -2 and so on, so no earlier copy is lost.
    for (int n = 1; QFileInfo::exists(aside); ++n)
        aside = folder.filePath(QStringLiteral("quiblet.unreadable-%1-%2.plist").arg(stamp).arg(n));
    // On failure the flag stays set, so the next attempt tries the move again and the file is not
    // forgotten.
    if (!QFile::rename(current, aside)) {
        qCWarning(lcDocument) << "Cannot move the unreadable project file" << current << "aside";
        return false;
    }
    qCWarning(lcDocument) << "The unreadable project file was kept as" << aside;
    m_unreadableFile = false;
    return true;
}

bool VideoDataManager::save(platform::Error *error)
{
    waitForSave();
    // Taken after the wait, so it starts from the state the earlier save left behind.
    ProjectSaveSnapshot snapshot(*this);
    const platform::Error result
        = platform::FileJob::run([&snapshot](platform::FileJob::Control &control) { return snapshot.write(control); });
    // The snapshot is told the result on failure as well as on success.
    snapshot.finish(result);
    if (error)
        *error = result;
    return result.isNull();
}

std::shared_ptr<platform::FileJob> VideoDataManager::saveInBackground(std::function<void(const platform::Error &)> done)
{
    waitForSave();
    // Shared by both callbacks, which keeps it alive from the write on the worker until finish on
    // the main thread.
    auto snapshot = std::make_shared<ProjectSaveSnapshot>(*this);
    m_saveJob = platform::FileJob::start(
        [snapshot](platform::FileJob::Control &control) { return snapshot->write(control); }, this,
        [this, snapshot, done = std::move(done)](const platform::Error &error) {
            snapshot->finish(error);
            // Reset before `done` is called: if `done` starts another save, resetting afterwards
            // would drop the new job.
            m_saveJob.reset();
            if (done)
                done(error);
        });
    return m_saveJob;
}

std::shared_ptr<platform::FileJob> VideoDataManager::runningSave() const
{
    // A finished job that m_saveJob still holds counts as none.
    return m_saveJob && !m_saveJob->isFinished() ? m_saveJob : nullptr;
}

void VideoDataManager::waitForSave()
{
    // The local pointer keeps the job alive during the wait, even if m_saveJob is reset meanwhile.
    if (const std::shared_ptr<platform::FileJob> job = runningSave())
        job->waitForFinished();
}

void VideoDataManager::addToLibrary(const QString &filePath)
{
    ensureContentsLoaded();
    if (filePath.isEmpty())
        return;
    // Paths compare as plain text, so two spellings of one file are two entries. as_const keeps
    // the loop from detaching the shared list.
    for (const QVariant &entry : std::as_const(m_sourceLibraryAry)) {
        if (entry.toMap().value(kFilePath).toString() == filePath)
            return;
    }
    m_sourceLibraryAry.append(QVariantMap{{kFilePath, filePath}});
}

void VideoDataManager::replaceLibraryEntry(qsizetype index, const QVariantMap &entry)
{
    ensureContentsLoaded();
    // The check also makes the -1 of libraryEntryIndex harmless, so its result can be passed on
    // directly.
    if (index >= 0 && index < m_sourceLibraryAry.size()) m_sourceLibraryAry[index] = entry;
}

void VideoDataManager::removeLibraryEntry(qsizetype index)
{
    ensureContentsLoaded();
    if (index >= 0 && index < m_sourceLibraryAry.size()) m_sourceLibraryAry.removeAt(index);
}

qsizetype VideoDataManager::libraryEntryIndex(const QString &filePath) const
{
    const QVariantList &entries = sourceLibraryAry();
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (entries.at(i).toMap().value(kFilePath).toString() == filePath) return i;
    return -1;
}

QString VideoDataManager::randomProjectID()
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyMMddHHmmss"));
    // The 12 digits of the time are followed by a number from 0 to 999999 without padding, so an
    // id has 13 to 18 digits.
    return stamp + QString::number(QRandomGenerator::global()->bounded(1000000));
}

void VideoDataManager::resetProjectId()
{
    m_projectID = randomProjectID();
}

QDateTime VideoDataManager::modifyDate() const
{
    // The date is that of the folder itself, not of the project file inside it.
    const QFileInfo info(m_projectPath);
    if (!info.exists())
        return {};
    return info.lastModified();
}

bool VideoDataManager::setProjectName(const QString &name)
{
    if (!StoredValue::isPlainFileName(name))
        return false;
    // Without a current name, or with an equal one, nothing moves on disk, but the name is still
    // assigned and the signal sent.
    if (!m_projectName.isEmpty() && name != m_projectName) {
        const QFileInfo folder(m_projectPath);
        const QString target = folder.dir().filePath(name);
        // rename(2) would silently replace an empty folder of that name.
        if (QFileInfo::exists(target) || !QDir().rename(m_projectPath, target)) {
            qCWarning(lcDocument) << "Cannot rename the project folder" << m_projectPath << "to" << name;
            return false;
        }
        // Reached only after the move succeeded, so path and name always change together.
        m_projectPath = target;
    }
    m_projectName = name;
    emit projectNameChanged(m_projectName);
    return true;
}

void VideoDataManager::setSyncStatus(int status)
{
    m_syncStatus = status;
    postSyncStatus();
}

const QString VideoDataManager::kSyncStatusNotification = QStringLiteral("SyncStatusNotification");
const QString VideoDataManager::kExportProjectNotification = QStringLiteral("exportProjectNotification");

void VideoDataManager::postSyncStatus()
{
    // Observers receive a plain pointer, which does not keep the document alive.
    platform::NotificationCenter::defaultCenter().postNotification(kSyncStatusNotification,
                                                                   QVariant::fromValue(this));
}


void VideoDataManager::setOrbits(const OrbitList &orbits)
{
    // Loading first matters: a load after the assignment would append the file's tracks to the
    // ones given here.
    ensureContentsLoaded();
    m_orbits = orbits;
    emit orbitsChanged();
}

void VideoDataManager::setPlayDuration(double seconds)
{
    // Assigns and notifies without marking the project as changed; a caller that wants it saved
    // does that through setNeedSave.
    m_playDuration = seconds;
    emit playDurationChanged(m_playDuration);
}

void VideoDataManager::setBackgroundColor(const QColor &color)
{
    m_backgroundColor = color;
    emit backgroundColorChanged(m_backgroundColor);
}

void VideoDataManager::setCurrentTime(double seconds)
{
    m_currentTime = seconds;
    emit currentTimeChanged(m_currentTime);
}

void VideoDataManager::setCurrentSource(const SourcePtr &source)
{
    // The document shares ownership, so the selected source lives on here even after it leaves the
    // lists.
    m_currentSource = source;
    emit currentSourceChanged();
}

// Derives both views from m_allSources and keeps its order: clip A, annotation B, clip C gives
// clips A, C and annotations B.
void VideoDataManager::rebuildLists()
{
    m_annotationsAry.clear();
    m_videoMaterialAry.clear();
    for (const auto &source : m_allSources) {
        if (source && source->isTrackClip())
            m_videoMaterialAry.push_back(source);
        else
            m_annotationsAry.push_back(source);
    }
}

OrbitProperty *VideoDataManager::orbitAt(int64_t index) const
{
    // Reads m_orbits directly and loads nothing, so with the contents dropped every index gives
    // null. The pointer is not owning and holds only while the track stays in the list.
    if (index < 0 || index >= int64_t(m_orbits.size()))
        return nullptr;
    return m_orbits[size_t(index)].get();
}
