#pragma once
// One synchronisation job of one project with its copy in object storage:
// an upload, a download or a cover download (one operation per job).
//
// Upload: save (renewing the modified version when it is still unset),
// list the local files and write the cover, open an upload mission, get
// storage credentials, read the cloud file list (not for a project only on
// this device), compare the MD5s (on workers), send the files whose record
// path is not listed or has another MD5, put a new list of every local
// file, close the mission and record the synced version. Nothing to send:
// no transfer and no new list, the mission is still closed.
//
// Download: credentials, the cloud file list (refused unless it parses, is
// not empty, holds "quiblet.plist" and names only plain files with MD5s),
// fetch what differs into the project folder, then clear the undo history,
// delete project-folder files the list does not name, re-read the project,
// move a project only in the cloud into the projects folder, point the
// sources at the fetched files, save, re-read, take it off the cloud
// project list and post "RefreshProjectNotification". A transfer that
// fails moves and deletes nothing.
//
// The completion comes exactly once, on the main thread: (true, none) when
// the whole operation finished, else (false, the error; none after
// cancelSync). Progress is min(0.9, files done / files queued) after each
// file. cancelSync answers (false, none) at once and every later step stops
// there. A storage reply "ExpiredToken" drops the held credentials, fetches
// them once more and repeats the step once.
//
// The storage is the configured one (CloudStorageSettings), reached with the
// member's temporary credentials; the signed-in member is used throughout
// unless another is set. Main thread; keep the job alive
// (the project's syncModel) until its completion.

#include "app/cloud/CloudSyncCompare.h"

#include "platform/foundation/Error.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class OVMember;
class TransferQueue;
class VideoDataManager;

namespace platform::net {
class S3Client;
struct HttpResponse;
}

class OrvoCloudProjectSync : public QObject, public std::enable_shared_from_this<OrvoCloudProjectSync> {
    Q_OBJECT
public:
    using ProjectPtr = std::shared_ptr<VideoDataManager>;
    using Progress = std::function<void(float progress)>;
    using Completion = std::function<void(bool success, const platform::Error &error)>;
    using CoverHandler = std::function<void(const QString &coverPath)>;

    static const QString errorDomain; // "OrvoCloudProjectSync"
    enum ErrorCode {
        NoMember = 1,
        NoUserFolder,
        InvalidCredentials,
        CannotSave,
        UnreadableFile,
        RefusedCloudList,
        TransferFailed,
        CannotMoveProject,
        NoMission,
    };
    static const QString refreshProjectNotification; // "RefreshProjectNotification"
    static const QString projectNameKey;             // "project_name" of the cloud item record

    // Makes sure the cover folder exists.
    explicit OrvoCloudProjectSync(QObject *parent = nullptr);
    ~OrvoCloudProjectSync() override;

    // The member whose storage the job uses; the signed-in member unless set.
    void setMember(std::shared_ptr<OVMember> member) { m_member = std::move(member); }
    // How long the upload awaits a video clip's first frame for the cover
    // before it goes on without one (5 s unless set).
    void setCoverWaitMs(int milliseconds) { m_coverWaitMs = milliseconds; }

    void uploadProject(const ProjectPtr &project, Progress progress, Completion completion);
    // A local project, or one only in the cloud (cloud status 2) whose
    // folder (named after its id in the temporary folder) is made here.
    void downloadProject(const ProjectPtr &project, Progress progress, Completion completion);
    // Fetches the cover named `coverName` (the last path component of the
    // cloud item's "cover_name") unless the local one has the listed MD5;
    // the handler gets the cover path, or null when there is none. Without
    // credentials or a cloud file list the handler is not called.
    void downloadCoverImageWithName(const QString &coverName, const ProjectPtr &project, CoverHandler handler);
    void cancelSync();

    bool isCancel() const { return m_isCancel; }
    const QStringList &localFiles() const { return m_localFiles; }
    QString missionId() const { return m_missionId; }

private:
    enum class Operation { None, Upload, Download, Cover };

    // Steps, each started from the end of the one before.
    void getLocalFiles(std::function<void()> next);
    void requireUserFolder(std::function<void()> next);
    void openMission();
    void fetchCredentials(std::function<void()> next);
    void fetchSyncedFileInfo(std::function<void(QList<QVariantMap> entries)> next);
    void uploadProjectFiles(const QList<QVariantMap> &cloudEntries);
    void sendFiles(const QStringList &paths);
    void uploadFileList();
    void submitFileInfo();
    void downloadProjectFiles(const QList<QVariantMap> &cloudEntries);
    void fetchFiles();
    void finishDownload();
    void fetchCover(const QString &coverName, const QString &localMD5, const QList<QVariantMap> &entries);
    static platform::Error storageError(const platform::net::HttpResponse &response);
    // The record path a source's file had when it was uploaded.
    QString uploadedRecordPath(const QString &path) const;

    // Runs `request` on a worker with the job's storage client and hands
    // the reply back on the main thread; an "ExpiredToken" reply is
    // repeated once with fresh credentials.
    void storageRequest(std::function<platform::net::HttpResponse(const platform::net::S3Client &)> request,
                        std::function<void(const platform::net::HttpResponse &)> done, bool retried = false);
    // Drops the held credentials and fetches them again.
    void renewCredentials(std::function<void()> next);
    void makeQueue(bool upload, const QStringList &paths, std::optional<QStringList> storedKeys);
    void transferFinished(bool success);
    void reportProgress(double fraction);
    // Ends the job (once).
    void complete(bool success, const platform::Error &error = {});
    bool stopped() const;
    // Takes the operation's project and callbacks; false (the failure
    // already on its way to the completion) without a member or project.
    bool begin(Operation operation, const ProjectPtr &project, Progress progress, Completion completion);
    platform::Error ownError(ErrorCode code, const QString &message) const;

    Operation m_operation = Operation::None;
    ProjectPtr m_videoData;
    std::shared_ptr<OVMember> m_member;
    std::shared_ptr<const platform::net::S3Client> m_s3;
    QString m_userFolderName;
    QString m_missionId;
    QStringList m_localFiles;
    bool m_hasLocalFiles = false;
    QString m_coverPath;
    int m_coverWaitMs;
    CloudSyncCompare::UploadPlan m_uploadPlan;
    CloudSyncCompare::DownloadPlan m_downloadPlan;
    CloudSyncCompare::Digests m_digests;
    QStringList m_cloudNames;
    QString m_originFolderName;
    std::optional<QStringList> m_storedKeys;
    std::unique_ptr<TransferQueue> m_uploadManager;
    std::unique_ptr<TransferQueue> m_downloadManager;
    QStringList m_queuedPaths;
    bool m_queueRetried = false;
    bool m_expiredInQueue = false;
    bool m_isCancel = false;
    bool m_completed = false;
    Progress m_progressBlock;
    Completion m_completeHandler;
    CoverHandler m_coverHandler;
};
