#pragma once
// One project: a folder holding the project file "quiblet.plist", and in
// memory its sources, video tracks with their transitions, media library and
// settings.
//
// Every source is in `allSources` once and in exactly one of the two views:
// `videoMaterialAry` (track clips, grouped by track) or `annotationsAry`
// (everything else, in layer order). The clip order of a track is its clips
// sorted stably by start time; transition positions count in that order.
//
// Listing and contents: a document made for a list of projects (Load::
// Listing) reads only the project file's settings (name, dates, size,
// frame rate, background, play length, project id and version, and the
// medium of its first track clip for a cover); its sources, tracks and
// media library (its contents) are read when the project is opened
// (openContents) or when anybody asks for them, and a project that stops
// being edited may drop them again (closeContents). Sources of a project
// that is only read start no media work: pictures and sounds wait for
// openContents. A document made with Load::Contents reads everything at
// once and starts its media work as it reads.
//
// Saving writes a sketch's picture only when it changed since its last
// write, and the project file only when its bytes differ from the file on
// disk, which must still be the one last read or written: saving an
// unchanged project leaves every file untouched. save() does it all on the
// calling thread; saveInBackground() encodes and writes on a file-work
// worker from a snapshot taken at its start, the project file after every
// picture write succeeded. Both run the same code.
//
// Ownership: the document owns its tracks and shares its sources
// (shared_ptr) with the views and the undo manager. The project store owns
// the documents. Main thread only; observers of the change signals are
// called synchronously on every assignment, also when the value is equal.

#include "app/model/document/OrbitProperty.h"
#include "app/model/document/OrbitTransition.h"

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform {
class FileJob;
struct Error;
}

class DocumentProjectContext;
class OrvoCloudProjectSync;
class ProjectSaveSnapshot;
class OVSource;
class VideoDataUndoRecorder;

class VideoDataManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(double currentTime READ currentTime WRITE setCurrentTime NOTIFY currentTimeChanged)
    Q_PROPERTY(double playDuration READ playDuration WRITE setPlayDuration NOTIFY playDurationChanged)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor NOTIFY backgroundColorChanged)
    Q_PROPERTY(QString projectName READ projectName NOTIFY projectNameChanged)

public:
    using SourcePtr = std::shared_ptr<OVSource>;
    using SourceList = std::vector<SourcePtr>;
    using OrbitList = std::vector<std::shared_ptr<OrbitProperty>>;
    using TransitionList = OrbitProperty::TransitionList;

    // How much of the project file the constructor reads.
    enum class Load { Contents, Listing };
    // Posted when sources enter or leave the project.
    static const QString kVideoSourcesVariation; // "VideoSourcesVariation"
    // Its record: {"operation": "Add" or "Delete", "sources": [sources]}.
    static const QString kVariationOperationKey; // "operation"
    static const QString kVariationSourcesKey;   // "sources"
    static const QString kVariationAdd;          // "Add"
    static const QString kVariationDelete;       // "Delete"
    // Posts that record.
    static void postSourcesVariation(const QString &operation, const QVariantList &sources);
    // Posted with the project (a VideoDataManager pointer) on every change
    // of its transfer state or progress.
    static const QString kSyncStatusNotification; // "SyncStatusNotification"
    // Posted with a project (shared pointer) to open its export window.
    static const QString kExportProjectNotification; // "exportProjectNotification"

    // Loads the project in the folder (initDataWithPath:). A folder without a
    // readable project file gives a new project with the defaults; a file that
    // exists but cannot be read is moved aside (with a time stamp in its name)
    // before the first save replaces it. Never fails.
    explicit VideoDataManager(const QString &folderPath, QObject *parent = nullptr);
    VideoDataManager(const QString &folderPath, Load load, QObject *parent = nullptr);
    ~VideoDataManager() override;

    // ---- Listing and contents (VideoDataManager.cpp) ----
    bool isContentsLoaded() const { return m_contentsLoaded; }
    // Reads the contents when they are not in memory (logically const:
    // every accessor of the contents calls it).
    void ensureContentsLoaded() const;
    // The project is the one being edited: contents read, and every source
    // starts the media work it put off.
    void openContents();
    // The project is no longer edited: its sources start no more media
    // work, and the contents are dropped when nothing would be lost (no
    // unsaved change, no transfer or save under way). True when dropped.
    bool closeContents();
    // The medium of the first track clip, the project's cover in lists;
    // empty without track clips.
    QString coverSourcePath() const;

    // ---- Project file (VideoDataManager.cpp) ----
    // Reads the project file again; when it can be read the lists are
    // emptied and refilled from it, otherwise nothing changes.
    bool update();
    // Fills the document from a project-file dictionary; the lists are
    // expected to be empty.
    void fetchDataWithDict(const QVariantMap &dict);
    // Writes the changed sketch pictures, then the project file when it
    // changed, atomically, and posts "SyncStatusNotification". On failure
    // the need-save flag stays, nothing is posted and false is returned
    // (`error`, when given, says why). Waits for a background save first.
    bool save(platform::Error *error = nullptr);
    // The same save with the file work on a worker: the pictures are
    // encoded from shared copies of the state at the call, the project file
    // is written after they all were. `done` runs on the main thread with
    // the result; the need-save flag is cleared only when nothing changed
    // meanwhile. A save already running is waited for first.
    std::shared_ptr<platform::FileJob> saveInBackground(std::function<void(const platform::Error &)> done = {});
    // The background save under way, if any.
    std::shared_ptr<platform::FileJob> runningSave() const;
    void setNeedSave(bool needSave);
    bool isNeedSave() const { return m_needSave; }
    // The project changed outside the editors' own marking (an undo or a
    // redo): it needs a save, and its modified version is renewed now.
    void markModified();
    // Adds {"filePath": path} unless an equal path is listed already.
    void addToLibrary(const QString &filePath);
    // Puts `entry` at `index` of the media library list / removes the entry
    // there; nothing for an index outside the list. Neither marks the
    // project changed: the list reaches the file with the next save.
    void replaceLibraryEntry(qsizetype index, const QVariantMap &entry);
    void removeLibraryEntry(qsizetype index);
    // The index of the first library entry with that "filePath", or -1.
    qsizetype libraryEntryIndex(const QString &filePath) const;
    static QString randomProjectID();
    void resetProjectId();
    // The folder's modification date; invalid when the folder cannot be read.
    QDateTime modifyDate() const;
    // Renames the project folder beside itself. Refuses empty names, ".",
    // "..", names with "/" or NUL and names already taken in the parent
    // folder; a failed move keeps the old name and path. Returns success.
    bool setProjectName(const QString &name);
    // Cloud transfer state (0 idle, 1 uploading, 2 downloading); in memory
    // only. Setting it posts "SyncStatusNotification".
    int syncStatus() const { return m_syncStatus; }
    void setSyncStatus(int status);

    // ---- Cloud state (VideoDataManagerCloud.cpp) ----
    // What ties the project to the cloud while the application runs; none
    // of it is written to the project file. The progress (0 to 1) posts
    // "SyncStatusNotification" on every assignment; the other values are
    // plain. The synced version is the project version last known in the
    // cloud, the cloud info the project's cloud item record, the sync model
    // the running sync job (kept alive here until it completes).
    float progress() const { return m_progress; }
    void setProgress(float progress);
    QString syncedVersion() const { return m_syncedVersion; }
    void setSyncedVersion(const QString &version) { m_syncedVersion = version; }
    QVariantMap cloudInfo() const { return m_cloudInfo; }
    void setCloudInfo(const QVariantMap &info) { m_cloudInfo = info; }
    std::shared_ptr<OrvoCloudProjectSync> syncModel() const { return m_syncModel; }
    void setSyncModel(std::shared_ptr<OrvoCloudProjectSync> job) { m_syncModel = std::move(job); }
    // 0 no version known, 1 only on this device (no synced version), 2 only
    // in the cloud (no modified version), 3 both and equal, 4 both and
    // different. The versions compare as 64-bit integers of their leading
    // digits ("0100" equals "100"; text that is no number counts as 0).
    int cloudStatus() const;
    // Both versions known and this device's the newer (the synced version
    // the smaller number).
    bool isLocalVersionNewer() const;
    // "Device" (1), "Cloud" (2), "Cloud&Device" (3), otherwise
    // "Latest:Device" when the synced version is the smaller one, else
    // "Latest:Cloud"; translated, the English text as key.
    QString cloudStatusStringWithStatus(int status) const;
    // The resource picture name: 1 -> "ic_cloudstatus_2", 2 ->
    // "ic_cloudstatus_1", 3 -> "ic_cloudstatus_3", else "ic_cloudstatus_4".
    QString clousStatusIconWithStatus(int status) const;
    // The project now lives in `folderPath`, where its folder was moved by
    // the caller: path and name follow it, nothing moves.
    void adoptProjectFolder(const QString &folderPath);

    // The undo recorder this document's edit operations record into (not
    // owned; none by default): the undo manager gives itself to the open
    // project and takes itself back when another opens or it goes.
    void setUndoRecorder(VideoDataUndoRecorder *recorder) { m_undoRecorder = recorder; }
    VideoDataUndoRecorder *undoRecorder() const { return m_undoRecorder; }
    // The document as its source records see it; every record the document
    // loads or adds gets it. Hold it weakly: it answers for this document
    // only while the document lives.
    const std::shared_ptr<DocumentProjectContext> &projectContext() const { return m_projectContext; }

    // ---- Tracks and transitions (VideoDataManagerTracks.cpp) ----
    void addOrbit();
    // Inserts a track; clips on that track or above move up by one.
    void insertOrbitWithIndex(int64_t index);
    // The clips of a track in clip order.
    SourceList materialsWithOrbitIndex(int64_t index) const;
    // The clip transition summary {"first": {...}, "tail": {...}} of a track
    // clip; empty for sources that are not clips of this document.
    QVariantMap transitionInfoWithSource(const SourcePtr &source) const;
    // Sets `transtionStartTime` of every track clip.
    void transitionSourceStartTime();
    // Takes the track at `index` out with its clips (their parameter files
    // deleted); the clips of later tracks move down one track. The only
    // track is replaced by an empty one. Saves; false for an index outside
    // the track list.
    bool removeOrbitWithIndex(int64_t index);
    // A source with its position in `allSources`.
    using PlacedSource = std::pair<SourcePtr, qsizetype>;
    // Puts a removed track back at `index` (clamped to the list), with its
    // hidden flag and transitions as they are, and its clips at their
    // former positions in `allSources` (parameter files saved again); clips
    // of the tracks from `index` on move up one track. With
    // `replacesOnlyTrack` an only track that holds no clip (the empty track
    // that replaced it) is taken out first. Saves; false without a track.
    bool restoreOrbit(int64_t index, const std::shared_ptr<OrbitProperty> &orbit,
                      const std::vector<PlacedSource> &clips, bool replacesOnlyTrack);
    // What a clip move or trim can change on a track: the start, length and
    // trim of each of its clips, and its transitions (positions and part
    // lengths) in list order.
    struct OrbitState {
        struct Clip {
            SourcePtr source;
            double startTime = 0;
            double duration = 0;
            double trimLocation = 0;
        };
        struct Transition {
            std::shared_ptr<OrbitTransition> transition;
            QList<int64_t> materialIndexs;
            QList<double> durations;
        };
        std::shared_ptr<OrbitProperty> orbit;
        std::vector<Clip> clips;
        std::vector<Transition> transitions;
    };
    // The state of the track at `index`; no track for an index outside the
    // list.
    OrbitState orbitState(int64_t index) const;
    // Puts the track back into the state (clips of the track that are still
    // on it, its transition list and their lengths), then recomputes the
    // summaries and the play duration. False when the track is gone.
    bool restoreOrbitState(const OrbitState &state);
    // Recomputes the play duration, then the transition start times.
    void resetPlayDuration();
    static bool isBlendTransition(int32_t type);
    static bool isCrossTransition(int32_t type);
    static bool isFilterTransition(int32_t type);
    static bool isOnlyLastTransition(int32_t type);
    static bool enableOnlyHeadTransition(int32_t type);
    // The transition list of one of the document's tracks; each returns
    // false and changes nothing for a track that is not in `orbits`.
    // addTransition appends when the track allows it (isAllowAddTranstion);
    // restoreTransition appends a transition that was on the track before,
    // without the check (undo and redo bring back an earlier state);
    // removeTransition takes the transition off.
    bool addTransition(const std::shared_ptr<OrbitProperty> &orbit,
                       const std::shared_ptr<OrbitTransition> &transition);
    bool restoreTransition(const std::shared_ptr<OrbitProperty> &orbit,
                           const std::shared_ptr<OrbitTransition> &transition);
    bool removeTransition(const std::shared_ptr<OrbitProperty> &orbit,
                          const std::shared_ptr<OrbitTransition> &transition);

    // ---- Inserting and moving (VideoDataManagerEdits.cpp) ----
    void addSource(const SourcePtr &source);
    // relativeType 0: position in the source list; otherwise in the clip
    // list (track clip) or the annotation list (annotation).
    void insertSource(const SourcePtr &source, qsizetype index, int32_t relativeType);
    void orbitInsertVideoMaterial(const SourcePtr &clip, qsizetype index);
    void moveAnnotationFromIndex(qsizetype from, qsizetype to, int32_t relativeType);
    void moveAnnotation(const SourcePtr &source, qsizetype to, int32_t relativeType);
    void willMoveVideoMaterial(const SourcePtr &clip);
    void moveVideoMaterialFromSource(const SourcePtr &clip, qsizetype toIndex, int64_t toOrbit);
    // The position the clip had in its track when its move was prepared
    // (willMoveVideoMaterial) and not yet completed; -1 otherwise.
    qsizetype preparedMovePosition(const SourcePtr &clip) const;
    void updateStartTime(double startTime, double duration, const SourcePtr &source);
    SourcePtr nextSourceWithSource(const SourcePtr &source) const;
    SourcePtr previousSourceWithSource(const SourcePtr &source) const;
    double videoMeterialLength() const;

    // ---- Cutting, removing, replacing (VideoDataManagerCuts.cpp) ----
    // Cuts the source at `time` seconds from its start (strictly inside it)
    // and returns the second part; none for an offset outside the source or a
    // source that is not in the document.
    SourcePtr bladeSource(const SourcePtr &source, double time);
    // Removes the source, deletes its sketch picture and parameter file when
    // they lie inside the project folder, and saves. Returns the save result
    // (false when the source is not in the document).
    bool removeSource(const SourcePtr &source);
    // Puts `newSource` in the place of `oldSource`; false when the old source
    // is not in the document.
    bool replaceOriginalSource(const SourcePtr &oldSource, const SourcePtr &newSource);
    // Keeps the keyframes within [location, location + length] seconds (all
    // lists except the audio level) and makes their times count from the
    // range's start.
    void keyFramesWithSource(const SourcePtr &source, int64_t location, int64_t length);

    // ---- Accessors ----
    // The lists are read-only: they change only through the operations
    // above and the setters below, the paths that editors record for undo
    // (backup... first, then the operation) and that post the notices.
    // Each reads the contents first when they are not in memory.
    const SourceList &annotationsAry() const
    {
        ensureContentsLoaded();
        return m_annotationsAry;
    }
    const SourceList &videoMaterialAry() const
    {
        ensureContentsLoaded();
        return m_videoMaterialAry;
    }
    const TransitionList &transitionsOfMaterial() const { return m_transitionsOfMaterial; }
    const SourceList &allSources() const
    {
        ensureContentsLoaded();
        return m_allSources;
    }
    const OrbitList &orbits() const
    {
        ensureContentsLoaded();
        return m_orbits;
    }
    void setOrbits(const OrbitList &orbits);
    double playDuration() const { return m_playDuration; }
    void setPlayDuration(double seconds);
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color);
    QSizeF videoSize() const { return m_videoSize; }
    void setVideoSize(const QSizeF &size) { m_videoSize = size; }
    int32_t videoCreatSizeType() const { return m_videoCreatSizeType; }
    void setVideoCreatSizeType(int32_t type) { m_videoCreatSizeType = type; }
    int64_t frameRate() const { return m_frameRate; }
    void setFrameRate(int64_t rate) { m_frameRate = rate; }
    QString projectPath() const { return m_projectPath; }
    void setProjectPath(const QString &path) { m_projectPath = path; }
    QString projectName() const { return m_projectName; }
    QImage thumbnailImage() const { return m_thumbnailImage; }
    void setThumbnailImage(const QImage &image) { m_thumbnailImage = image; }
    double currentTime() const { return m_currentTime; }
    void setCurrentTime(double seconds);
    SourcePtr currentSource() const { return m_currentSource; }
    void setCurrentSource(const SourcePtr &source);
    const QVariantList &sourceLibraryAry() const
    {
        ensureContentsLoaded();
        return m_sourceLibraryAry;
    }
    const QVariantMap &videoInfo() const
    {
        ensureContentsLoaded();
        return m_videoInfo;
    }
    float scale() const { return m_scale; }
    void setScale(float scale) { m_scale = scale; }
    QString projectID() const { return m_projectID; }
    void setProjectID(const QString &id) { m_projectID = id; }
    QString modifiedVersion() const { return m_modifiedVersion; }
    void setModifiedVersion(const QString &version) { m_modifiedVersion = version; }
    uint64_t windowStateType() const { return m_windowStateType; }
    void setWindowStateType(uint64_t type) { m_windowStateType = type; }
    bool isRatio() const { return m_ratio; }
    void setRatio(bool ratio) { m_ratio = ratio; }

signals:
    void currentTimeChanged(double currentTime);
    void currentSourceChanged();
    void playDurationChanged(double playDuration);
    void backgroundColorChanged(const QColor &backgroundColor);
    void projectNameChanged(const QString &projectName);
    void orbitsChanged();
    // The project was read again from its file (update()): every list holds
    // new sources and tracks.
    void sourcesReloaded();

private:
    friend class ProjectSaveSnapshot;

    void readListing();
    void loadContents();
    void fillContents(const QVariantMap &dict);
    void fillSettings(const QVariantMap &dict);
    void startMediaWork();
    void setupNewLists();
    void waitForSave();
    struct FileIdentity;
    static FileIdentity identityOf(const QString &path);
    static QString versionNow();
    void noteFileOnDisk(const QByteArray &bytes);
    bool isFileOnDiskUnchanged() const;
    void setupNewProject();
    void rebuildLists();
    void ensureTracksForClips();
    bool moveUnreadableFileAside();
    OrbitProperty *orbitAt(int64_t index) const;
    bool hasOrbit(const std::shared_ptr<OrbitProperty> &orbit) const;
    qsizetype positionInOrder(const SourceList &order, const SourcePtr &source) const;
    QVariantMap summaryOf(const SourcePtr &clip);
    void refreshSummaries(const SourceList &order);
    void placeClipInTrack(const SourcePtr &clip);
    void restorePreparedMove(OrbitProperty &orbit, qsizetype position);
    void releaseSourceFiles(const SourcePtr &source);
    void deleteFileInsideProject(const QString &path) const;
    void postSyncStatus();

    SourceList m_annotationsAry;
    SourceList m_videoMaterialAry;
    TransitionList m_transitionsOfMaterial;
    double m_playDuration = 0.0;
    QColor m_backgroundColor;
    QSizeF m_videoSize;
    int32_t m_videoCreatSizeType = 0;
    int64_t m_frameRate = 0;
    SourceList m_allSources;
    QString m_projectPath;
    QString m_projectName;
    QImage m_thumbnailImage;
    double m_currentTime = 0.0;
    SourcePtr m_currentSource;
    OrbitList m_orbits;
    QVariantList m_sourceLibraryAry;
    QVariantMap m_videoInfo;
    float m_scale = 1.0f;
    QString m_projectID;
    QString m_modifiedVersion;
    bool m_needSave = false;
    uint64_t m_windowStateType = 0;
    bool m_ratio = false;
    int m_syncStatus = 0;
    float m_progress = 0.0f;
    QString m_syncedVersion;
    QVariantMap m_cloudInfo;
    std::shared_ptr<OrvoCloudProjectSync> m_syncModel;

    // The clip move in progress: its clip, its position before the move and
    // the start times of the clips that closed its gap.
    bool m_movePrepared = false;
    std::weak_ptr<OVSource> m_preparedClip;
    qsizetype m_preparedPosition = -1;
    std::vector<std::pair<std::weak_ptr<OVSource>, double>> m_preparedStarts;

    // Size of the project file when last read or written.
    qint64 m_fileSizeHint = 0;

    // Listing and contents.
    bool m_contentsLoaded = false;
    bool m_mediaActive = true;
    bool m_loadingContents = false;
    QString m_listingCoverPath;
    // The project file as last read or written, and the identity of the
    // file on disk then (size, change time, inode): a save whose bytes are
    // the same leaves it alone while the disk still holds it.
    QByteArray m_fileBytes;
    struct FileIdentity {
        qint64 size = -1;
        qint64 modifiedNs = 0;
        quint64 inode = 0;
        bool operator==(const FileIdentity &) const = default;
    };
    FileIdentity m_fileIdentity;
    // Counts every marking as changed, so a background save knows whether
    // the project changed while it ran.
    quint64 m_changeCount = 0;
    std::shared_ptr<platform::FileJob> m_saveJob;

    // The project file existed but could not be read: it is moved aside
    // before the next write.
    bool m_unreadableFile = false;

    VideoDataUndoRecorder *m_undoRecorder = nullptr;
    std::shared_ptr<DocumentProjectContext> m_projectContext;
};
