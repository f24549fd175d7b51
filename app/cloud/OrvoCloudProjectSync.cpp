#include "app/cloud/OrvoCloudProjectSync.h"

#include "app/cloud/CloudFileEntry.h"
#include "app/cloud/CloudFileList.h"
#include "app/cloud/CloudObjectKeys.h"
#include "app/cloud/CloudStorageSettings.h"
#include "app/cloud/ProjectCover.h"
#include "app/cloud/ProjectLocalFiles.h"
#include "app/cloud/TransferQueue.h"
#include "app/cloud/TransferStaging.h"
#include "app/member/OVMember.h"
#include "app/member/OVServer.h"
#include "app/member/TokenInfo.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/StoredValue.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/model/undo/OVUndoManager.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/HttpResponse.h"
#include "platform/net/S3Client.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDate>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QSaveFile>
#include <QtGui/QImage>

#include <algorithm>

using platform::net::HttpResponse;
using platform::net::S3Client;

const QString OrvoCloudProjectSync::errorDomain = QStringLiteral("OrvoCloudProjectSync");
const QString OrvoCloudProjectSync::refreshProjectNotification = QStringLiteral("RefreshProjectNotification");
const QString OrvoCloudProjectSync::cloudFileListName = QStringLiteral("CloudSyncData.xml");

namespace {

constexpr double kMaxReportedProgress = 0.9;

const QString kUserFolderName = QStringLiteral("user_folder_name");
const QString kMissionId = QStringLiteral("mission_id");
const QString kAccessKeyId = QStringLiteral("access_key_id");
const QString kSecretAccessKey = QStringLiteral("secret_access_key");
const QString kSessionToken = QStringLiteral("session_token");
const QString kProjectName = QStringLiteral("project_name");
const QString kListFileSuffix = QStringLiteral("_cloudFile.xml");
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

// The storage refuses requests signed with credentials that have run out
// with this code (HTTP 400, sometimes 403).
const QByteArray kExpiredTokenCode = "<Code>ExpiredToken</Code>";

bool isExpiredToken(const HttpResponse &response)
{
    return response.error.isNull() && (response.statusCode == 400 || response.statusCode == 403)
        && response.body.contains(kExpiredTokenCode);
}

// The transfer queue reports a refused file by its status only: a refusal
// that may come from credentials that ran out.
bool mayBeExpiredToken(const QString &queueError)
{
    return queueError == QLatin1String("status 400") || queueError == QLatin1String("status 403");
}

// The storage's own error of a reply: the transport error, else the status
// with the reply text.
platform::Error storageError(const HttpResponse &response)
{
    if (!response.error.isNull()) return response.error;
    return {QStringLiteral("S3"), response.statusCode, {{QStringLiteral("message"), QString::fromUtf8(response.body)}}};
}

bool credentialsAreValid(const QVariantMap &record)
{
    return !record.isEmpty() && !record.value(kAccessKeyId).toString().isEmpty()
        && !record.value(kSecretAccessKey).toString().isEmpty() && !record.value(kSessionToken).toString().isEmpty();
}

// Moves a folder; across file systems by copying its tree and removing the
// original once the copy is whole.
bool moveFolder(const QString &from, const QString &to)
{
    if (QDir().rename(from, to)) return true;
    if (!QDir().mkpath(to)) return false;
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    const QDir source(from);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = QDir(to).filePath(source.relativeFilePath(path));
        const bool copied = it.fileInfo().isDir() ? QDir().mkpath(target) : QFile::copy(path, target);
        if (!copied) {
            QDir(to).removeRecursively();
            return false;
        }
    }
    QDir(from).removeRecursively();
    return true;
}

} // namespace

OrvoCloudProjectSync::OrvoCloudProjectSync(QObject *parent) : QObject(parent)
{
    ProjectCover::coverDirectory(true);
}

OrvoCloudProjectSync::~OrvoCloudProjectSync() = default;

platform::Error OrvoCloudProjectSync::ownError(ErrorCode code, const QString &message) const
{
    return {errorDomain, code, {{QStringLiteral("message"), message}}};
}

bool OrvoCloudProjectSync::stopped() const { return m_isCancel || m_completed; }

// ---- Operations ----

void OrvoCloudProjectSync::uploadProject(const ProjectPtr &project, Progress progress, Completion completion)
{
    m_operation = Operation::Upload;
    m_videoData = project;
    m_progressBlock = std::move(progress);
    m_completeHandler = std::move(completion);
    if (!m_member) m_member = OVServer::activityMember();
    if (!m_member || !m_videoData) {
        platform::dispatchMain(this, [this] { complete(false, ownError(NoMember, QStringLiteral("no member signed in"))); });
        return;
    }
    // A version is what the cloud knows the project by: a project never
    // saved with one gets it now.
    if (m_videoData->modifiedVersion().isEmpty()) m_videoData->setNeedSave(true);
    if (!m_videoData->save()) {
        platform::dispatchMain(this, [this] { complete(false, ownError(CannotSave, QStringLiteral("the project cannot be saved"))); });
        return;
    }
    getLocalFiles([this] { requireUserFolder([this] { openMission(); }); });
}

void OrvoCloudProjectSync::downloadProject(const ProjectPtr &project, Progress progress, Completion completion)
{
    m_operation = Operation::Download;
    m_videoData = project;
    m_progressBlock = std::move(progress);
    m_completeHandler = std::move(completion);
    if (!m_member) m_member = OVServer::activityMember();
    if (!m_member || !m_videoData) {
        platform::dispatchMain(this, [this] { complete(false, ownError(NoMember, QStringLiteral("no member signed in"))); });
        return;
    }
    const bool onlyInCloud = m_videoData->cloudStatus() == 2;
    m_originFolderName = onlyInCloud ? m_videoData->cloudInfo().value(kProjectName).toString()
                                     : QFileInfo(m_videoData->projectPath()).fileName();
    const auto afterLocalFiles = [this] {
        requireUserFolder([this] {
            fetchCredentials([this] {
                fetchSyncedFileInfo([this](const QList<QVariantMap> &entries) { downloadProjectFiles(entries); });
            });
        });
    };
    if (onlyInCloud)
        platform::dispatchMain(this, afterLocalFiles);
    else
        getLocalFiles(afterLocalFiles);
}

void OrvoCloudProjectSync::downloadCoverImageWithName(const QString &coverName, const ProjectPtr &project,
                                                      CoverHandler handler)
{
    m_operation = Operation::Cover;
    m_videoData = project;
    m_coverHandler = std::move(handler);
    if (!m_member) m_member = OVServer::activityMember();
    if (!m_member || !m_videoData || !CloudObjectKeys::isPlainName(coverName)) {
        platform::dispatchMain(this, [this] {
            if (m_coverHandler && m_videoData && m_member) m_coverHandler({});
            complete(false);
        });
        return;
    }
    m_coverPath = ProjectCover::coverDirectory() + QLatin1Char('/') + coverName;
    // Only a cover that loads as a picture counts as a local copy.
    const QString path = m_coverPath;
    platform::dispatchGlobalThenMain(
        this, [path] { return QImage(path).isNull() ? QString() : CloudSyncCompare::digestsOf({path}).value(path); },
        [this, coverName](const QString &localMD5) {
            if (stopped()) return;
            requireUserFolder([this, coverName, localMD5] {
                fetchCredentials([this, coverName, localMD5] {
                    fetchSyncedFileInfo([this, coverName, localMD5](const QList<QVariantMap> &entries) {
                        fetchCover(coverName, localMD5, entries);
                    });
                });
            });
        });
}

void OrvoCloudProjectSync::cancelSync()
{
    if (m_completed) return;
    m_isCancel = true;
    if (m_uploadManager) m_uploadManager->cancel();
    if (m_downloadManager) m_downloadManager->cancel();
    complete(false);
}

void OrvoCloudProjectSync::complete(bool success, const platform::Error &error)
{
    if (m_completed) return;
    m_completed = true;
    // The completion may drop the last owner of the job.
    const auto keep = weak_from_this().lock();
    m_progressBlock = {};
    m_coverHandler = {};
    if (auto handler = std::exchange(m_completeHandler, {})) handler(success, error);
}

void OrvoCloudProjectSync::reportProgress(double fraction)
{
    // Reported at once (the queue's signals arrive on the main thread), so
    // the last file's report comes before a completion that follows it.
    if (!stopped() && m_progressBlock) m_progressBlock(static_cast<float>(std::min(kMaxReportedProgress, fraction)));
}

// ---- Shared steps ----

void OrvoCloudProjectSync::getLocalFiles(std::function<void()> next)
{
    if (m_hasLocalFiles) {
        platform::dispatchMain(this, std::move(next));
        return;
    }
    m_localFiles = ProjectLocalFiles::localFiles(*m_videoData);
    m_coverPath.clear();
    const QString cover = ProjectCover::coverPath(m_videoData->projectID());
    if (m_videoData->videoMaterialAry().empty() || cover.isNull()) {
        m_hasLocalFiles = true;
        platform::dispatchMain(this, std::move(next));
        return;
    }
    ProjectCover::writeCover(*m_videoData, cover, this, [this, cover, next = std::move(next)](bool written) {
        // A cover that could not be made is not listed (it would fail the
        // upload as an unreadable file).
        if (written && !m_localFiles.contains(cover)) {
            m_coverPath = cover;
            m_localFiles.append(cover);
        }
        m_hasLocalFiles = true;
        if (!stopped()) next();
    });
}

void OrvoCloudProjectSync::requireUserFolder(std::function<void()> next)
{
    const auto nameOf = [](const QVariantMap &cloudInfo) {
        const QString name = cloudInfo.value(kUserFolderName).toString();
        return CloudObjectKeys::isPlainName(name) ? name : QString();
    };
    m_userFolderName = nameOf(m_member->cloudInfo());
    if (!m_userFolderName.isNull()) {
        next();
        return;
    }
    QPointer<OrvoCloudProjectSync> self(this);
    m_member->fetchCloudInfoWithComplention(
        [self, nameOf, next = std::move(next)](const std::shared_ptr<OVMember> &member, const QVariantMap &,
                                               const platform::Error &error) {
            if (!self || self->stopped()) return;
            self->m_userFolderName = member ? nameOf(member->cloudInfo()) : QString();
            if (!self->m_userFolderName.isNull()) {
                next();
                return;
            }
            self->complete(false, error.isNull() ? self->ownError(NoUserFolder, QStringLiteral("no storage folder name"))
                                                 : error);
        });
}

void OrvoCloudProjectSync::fetchCredentials(std::function<void()> next)
{
    QPointer<OrvoCloudProjectSync> self(this);
    m_member->fetchAWSTokenInfoWithComplention(
        [self, next = std::move(next)](const std::shared_ptr<OVMember> &, const QVariantMap &record,
                                       const platform::Error &error) {
            if (!self || self->stopped()) return;
            if (!error.isNull() || !credentialsAreValid(record)) {
                // Not kept: the next job asks again.
                if (self->m_member) self->m_member->invalidAWSTokenInfo();
                self->complete(false, error.isNull() ? self->ownError(InvalidCredentials, QStringLiteral("no valid storage credentials"))
                                                     : error);
                return;
            }
            self->m_credentials = record;
            self->m_s3 = std::make_shared<const S3Client>(CloudStorageSettings::current(
                {record.value(kAccessKeyId).toString(), record.value(kSecretAccessKey).toString(),
                 record.value(kSessionToken).toString()}));
            next();
        });
}

void OrvoCloudProjectSync::renewCredentials(std::function<void()> next)
{
    m_member->invalidAWSTokenInfo();
    m_member->setAwsTokenInfo({});
    fetchCredentials(std::move(next));
}

void OrvoCloudProjectSync::storageRequest(std::function<HttpResponse(const S3Client &)> request,
                                          std::function<void(const HttpResponse &)> done, bool retried)
{
    const std::shared_ptr<const S3Client> client = m_s3;
    platform::dispatchGlobalThenMain(
        this, [client, request] { return request(*client); },
        [this, request, done, retried](const HttpResponse &response) {
            if (stopped()) return;
            if (!retried && isExpiredToken(response)) {
                renewCredentials([this, request, done] { storageRequest(request, done, true); });
                return;
            }
            done(response);
        });
}

void OrvoCloudProjectSync::fetchSyncedFileInfo(std::function<void(QList<QVariantMap> entries)> next)
{
    // A project only on this device has nothing in the cloud yet.
    if (m_videoData->cloudStatus() == 1) {
        next({});
        return;
    }
    const QString key = CloudObjectKeys::cloudFileListKey(m_userFolderName, m_videoData->projectID());
    if (key.isNull()) {
        complete(false, ownError(RefusedCloudList, QStringLiteral("the project id is no plain name")));
        return;
    }
    storageRequest([key](const S3Client &client) { return client.send("GET", key); },
                   [this, next = std::move(next)](const HttpResponse &response) {
                       if (!S3Client::isSuccess(response)) {
                           complete(false, storageError(response));
                           return;
                       }
                       next(CloudFileList::filesInfoWithXMLData(response.body));
                   });
}

void OrvoCloudProjectSync::makeQueue(bool upload, const QStringList &paths, std::optional<QStringList> storedKeys)
{
    auto queue = std::make_unique<TransferQueue>(m_s3);
    const QString folder = m_userFolderName;
    const QString projectID = m_videoData->projectID();
    if (upload) {
        const auto plan = m_uploadPlan;
        const auto digests = m_digests;
        queue->setKeyFunction([folder, projectID, plan, digests](const QString &path) {
            return CloudObjectKeys::projectFileKey(folder, projectID, digests.value(path), plan.recordPaths.value(path));
        });
        queue->setStoredKeys(std::move(storedKeys));
        queue->uploadFiles(paths);
    } else {
        const auto plan = m_downloadPlan;
        queue->setKeyFunction([folder, projectID, plan](const QString &path) {
            return CloudObjectKeys::projectFileKey(folder, projectID, plan.md5OfTarget.value(path),
                                                   plan.recordPathOfTarget.value(path));
        });
        queue->downloadFiles(paths);
        QDir().mkpath(TransferStaging::defaultCachesDirectory());
    }
    m_queuedPaths = paths;
    m_expiredInQueue = false;
    TransferQueue *raw = queue.get();
    connect(raw, &TransferQueue::fileFinished, this, [this, raw](bool success, const QString &, const QString &error) {
        if (stopped()) return;
        if (success)
            reportProgress(raw->progress());
        else if (mayBeExpiredToken(error))
            m_expiredInQueue = true;
    });
    connect(raw, &TransferQueue::finished, this, [this](bool success, const QStringList &) { transferFinished(success); });
    // An earlier queue of this job may still be delivering its last signal:
    // it goes once control is back in the event loop.
    std::unique_ptr<TransferQueue> &slot = upload ? m_uploadManager : m_downloadManager;
    if (slot) slot.release()->deleteLater();
    slot = std::move(queue);
    raw->start();
}

void OrvoCloudProjectSync::transferFinished(bool success)
{
    if (stopped()) return;
    if (!success) {
        if (m_expiredInQueue && !m_queueRetried) {
            m_queueRetried = true;
            const bool upload = m_operation == Operation::Upload;
            renewCredentials([this, upload] { makeQueue(upload, m_queuedPaths, m_storedKeys); });
            return;
        }
        complete(false, ownError(TransferFailed, QStringLiteral("a file could not be transferred")));
        return;
    }
    if (m_operation == Operation::Upload)
        uploadFileList();
    else
        finishDownload();
}

// ---- Upload ----

void OrvoCloudProjectSync::openMission()
{
    QPointer<OrvoCloudProjectSync> self(this);
    m_member->commitUploadRequestWithProjectID(
        m_videoData->projectID(), CloudFileEntry::projectSize(m_localFiles),
        [self](const std::shared_ptr<OVMember> &, const QVariantMap &reply, const platform::Error &error) {
            if (!self || self->stopped()) return;
            if (!error.isNull()) {
                self->complete(false, error);
                return;
            }
            self->m_missionId = reply.value(kMissionId).toString();
            if (self->m_missionId.isEmpty()) {
                self->complete(false, self->ownError(NoMission, QStringLiteral("no upload mission id")));
                return;
            }
            self->fetchCredentials([self] {
                self->fetchSyncedFileInfo([self](const QList<QVariantMap> &entries) { self->uploadProjectFiles(entries); });
            });
        });
}

void OrvoCloudProjectSync::uploadProjectFiles(const QList<QVariantMap> &cloudEntries)
{
    CloudSyncCompare::computeDigests(m_localFiles, this, [this, cloudEntries](CloudSyncCompare::Digests digests) {
        if (stopped()) return;
        m_digests = std::move(digests);
        const CloudRecordPath records(m_videoData->projectID(), m_videoData->projectPath());
        m_uploadPlan = CloudSyncCompare::uploadPlan(m_localFiles, m_digests, records, cloudEntries);
        if (!m_uploadPlan.unreadable.isNull()) {
            complete(false, ownError(UnreadableFile, QStringLiteral("cannot read ") + m_uploadPlan.unreadable));
            return;
        }
        if (m_uploadPlan.toSend.isEmpty()) {
            submitFileInfo();
            return;
        }
        sendFiles(m_uploadPlan.toSend);
    });
}

void OrvoCloudProjectSync::sendFiles(const QStringList &paths)
{
    QPointer<OrvoCloudProjectSync> self(this);
    m_member->listObjectsOfCloudItem(
        m_videoData->projectID(),
        [self, paths](const std::shared_ptr<OVMember> &, const QVariantMap &result, const platform::Error &error) {
            if (!self || self->stopped()) return;
            // Without the stored keys every file is sent.
            self->m_storedKeys = std::nullopt;
            if (error.isNull()) self->m_storedKeys = result.value(QStringLiteral("data")).toStringList();
            self->makeQueue(true, paths, self->m_storedKeys);
        });
}

void OrvoCloudProjectSync::uploadFileList()
{
    const QByteArray data = CloudFileList::xmlDataWithFilesInfo(m_uploadPlan.entries, m_videoData->modifiedVersion());
    const QString key = CloudObjectKeys::cloudFileListKey(m_userFolderName, m_videoData->projectID());
    const QString path = QDir::temp().filePath(m_videoData->projectID() + kListFileSuffix);
    QSaveFile file(path);
    if (key.isNull() || !file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        complete(false, ownError(TransferFailed, QStringLiteral("the cloud file list cannot be written")));
        return;
    }
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
    storageRequest([key, path, md5](const S3Client &client) { return client.putFile(key, path, md5); },
                   [this, path](const HttpResponse &response) {
                       QFile::remove(path);
                       if (!S3Client::isSuccess(response)) {
                           complete(false, storageError(response));
                           return;
                       }
                       submitFileInfo();
                   });
}

void OrvoCloudProjectSync::submitFileInfo()
{
    QVariantMap info{
        {QStringLiteral("access_token"), TokenInfo::accessToken(m_member->tokenInfo())},
        {QStringLiteral("file_name"), cloudFileListName},
        {kProjectName, m_videoData->projectName()},
        {QStringLiteral("id"), m_missionId},
        {QStringLiteral("other_infos"), QVariantMap{{QStringLiteral("duration"), m_videoData->playDuration()}}},
        {QStringLiteral("project_created_at"), QDate::currentDate().toString(kDateFormat)},
        {QStringLiteral("version"), m_videoData->modifiedVersion()},
    };
    if (!m_coverPath.isEmpty()) info.insert(QStringLiteral("cover_name"), QFileInfo(m_coverPath).fileName());
    QPointer<OrvoCloudProjectSync> self(this);
    m_member->finishUploadRequestWithInfo(
        info, [self](const std::shared_ptr<OVMember> &, const QVariantMap &, const platform::Error &error) {
            if (!self || self->stopped()) return;
            if (!error.isNull()) {
                self->complete(false, error);
                return;
            }
            self->m_videoData->setSyncedVersion(self->m_videoData->modifiedVersion());
            self->complete(true);
        });
}

// ---- Download ----

void OrvoCloudProjectSync::downloadProjectFiles(const QList<QVariantMap> &cloudEntries)
{
    CloudSyncCompare::computeDigests(m_localFiles, this, [this, cloudEntries](CloudSyncCompare::Digests digests) {
        if (stopped()) return;
        m_digests = std::move(digests);
        CloudSyncCompare::DownloadInput input;
        input.localFiles = m_localFiles;
        input.digests = m_digests;
        input.projectFolder = m_videoData->projectPath();
        input.projectID = m_videoData->projectID();
        input.coverPath = ProjectCover::coverPath(input.projectID);
        input.onlyInCloud = m_videoData->cloudStatus() == 2;
        m_downloadPlan = CloudSyncCompare::downloadPlan(input, cloudEntries);
        if (!m_downloadPlan.refusal.isEmpty()) {
            complete(false, ownError(RefusedCloudList, m_downloadPlan.refusal));
            return;
        }
        m_cloudNames.clear();
        for (const QVariantMap &entry : cloudEntries) m_cloudNames.append(CloudFileEntry::filePath(entry));
        if (input.onlyInCloud && !QDir().mkpath(input.projectFolder)) {
            complete(false, ownError(CannotMoveProject, QStringLiteral("the project folder cannot be made")));
            return;
        }
        if (m_downloadPlan.targets.isEmpty()) {
            finishDownload();
            return;
        }
        makeQueue(false, m_downloadPlan.targets, std::nullopt);
    });
}

QString OrvoCloudProjectSync::uploadedRecordPath(const QString &path) const
{
    const QFileInfo info(path);
    // A project only in the cloud was uploaded from a folder named like the
    // project: its files there were listed under their bare names.
    if (m_videoData->cloudInfo().contains(kProjectName) && !m_originFolderName.isEmpty()
        && info.dir().dirName() == m_originFolderName)
        return info.fileName();
    return CloudRecordPath(m_videoData->projectID(), m_videoData->projectPath()).recordFilePath(path);
}

void OrvoCloudProjectSync::finishDownload()
{
    const bool onlyInCloud = m_videoData->cloudStatus() == 2;
    OVUndoManager::defaultManager().clearVideoDataActions();
    for (const QString &file : std::as_const(m_downloadPlan.deletions)) QFile::remove(file);
    m_videoData->update();
    if (onlyInCloud) {
        QString name = m_videoData->cloudInfo().value(kProjectName).toString();
        if (!StoredValue::isPlainFileName(name)) name = m_videoData->projectID();
        const QString target = OVQuibletManager::defaultManager().projectFilePathWithName(name);
        if (!moveFolder(m_videoData->projectPath(), target)) {
            complete(false, ownError(CannotMoveProject, QStringLiteral("the project cannot move into the projects folder")));
            return;
        }
        m_videoData->adoptProjectFolder(target);
    }
    const QString folder = m_videoData->projectPath();
    for (const auto &source : m_videoData->allSources()) {
        const QString path = source->filePath();
        if (path.isEmpty()) continue;
        const QString record = uploadedRecordPath(path);
        const QString inside = folder + QLatin1Char('/') + record;
        if (m_cloudNames.contains(record) && inside != path && QFileInfo(inside).isFile()) source->setFilePath(inside);
    }
    // The project now is the cloud's version: it keeps that version.
    m_videoData->setNeedSave(false);
    m_videoData->save();
    m_videoData->update();

    QVariantList cloudProjects = GeneralModel::shared().cloudProjects();
    const auto same = std::find_if(cloudProjects.begin(), cloudProjects.end(), [this](const QVariant &entry) {
        const auto project = entry.value<std::shared_ptr<VideoDataManager>>();
        return project && project->projectID() == m_videoData->projectID();
    });
    if (same != cloudProjects.end()) {
        cloudProjects.erase(same);
        GeneralModel::shared().setCloudProjects(cloudProjects);
    }
    platform::NotificationCenter::defaultCenter().postNotification(refreshProjectNotification,
                                                                   QVariant::fromValue(m_videoData.get()));
    complete(true);
}

// ---- Cover ----

void OrvoCloudProjectSync::fetchCover(const QString &coverName, const QString &localMD5,
                                      const QList<QVariantMap> &entries)
{
    QString remembered;
    for (const QVariantMap &entry : entries) {
        if (CloudFileEntry::filePath(entry) != coverName) continue;
        const QString md5 = CloudFileEntry::md5(entry).toLower();
        if (!localMD5.isNull() && md5 == localMD5) {
            if (m_coverHandler) m_coverHandler(m_coverPath);
            complete(true);
            return;
        }
        remembered = md5;
    }
    const QString key = CloudObjectKeys::projectFileKey(m_userFolderName, m_videoData->projectID(), remembered, coverName);
    if (key.isNull()) {
        if (m_coverHandler) m_coverHandler({});
        complete(false);
        return;
    }
    storageRequest([key](const S3Client &client) { return client.send("GET", key); },
                   [this, remembered](const HttpResponse &response) {
                       const bool fetched = S3Client::isSuccess(response)
                           && QCryptographicHash::hash(response.body, QCryptographicHash::Md5).toHex() == remembered.toLatin1();
                       QSaveFile file(m_coverPath);
                       const bool written = fetched && file.open(QIODevice::WriteOnly)
                           && file.write(response.body) == response.body.size() && file.commit();
                       if (m_coverHandler) m_coverHandler(written ? m_coverPath : QString());
                       complete(written);
                   });
}
