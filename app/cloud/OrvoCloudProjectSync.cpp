/*
 * Runs one sync job as a chain of asynchronous steps, each handed the next as a callback, until
 * complete() ends it. Storage requests and digests run on workers, and their results come back to
 * the main thread, where the job's members change. Replies from workers and from the member are
 * dropped once stopped() holds. Files move through a TransferQueue built from the upload or
 * download plan, and its finished signal leads to the operation's closing steps. Expired
 * credentials are renewed once for a storage request and once for the job's transfers.
 */
#include "app/cloud/OrvoCloudProjectSync.h"

#include "app/cloud/CloudFileList.h"
#include "app/cloud/CloudObjectKeys.h"
#include "app/cloud/CloudStorageSettings.h"
#include "app/cloud/ProjectCover.h"
#include "app/cloud/ProjectLocalFiles.h"
#include "app/cloud/TransferQueue.h"
#include "app/cloud/TransferStaging.h"
#include "app/member/OVMember.h"
#include "app/member/OVServer.h"
#include "app/model/document/VideoDataManager.h"

#include "platform/foundation/Dispatch.h"
#include "platform/net/HttpResponse.h"
#include "platform/net/S3Client.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtGui/QImage>

#include <algorithm>

using platform::net::HttpResponse;
using platform::net::S3Client;

const QString OrvoCloudProjectSync::errorDomain = QStringLiteral("OrvoCloudProjectSync");
const QString OrvoCloudProjectSync::refreshProjectNotification = QStringLiteral("RefreshProjectNotification");
const QString OrvoCloudProjectSync::projectNameKey = QStringLiteral("project_name");

namespace {

// The remainder is left for the steps after the last file, such as the new list or the finish of a
// download. With 4 of 20 files done 0.2 is reported; with 19 of 20 the 0.95 is held at 0.9.
constexpr double kMaxReportedProgress = 0.9;

const QString kUserFolderName = QStringLiteral("user_folder_name");
const QString kAccessKeyId = QStringLiteral("access_key_id");
const QString kSecretAccessKey = QStringLiteral("secret_access_key");
const QString kSessionToken = QStringLiteral("session_token");

// The storage refuses requests signed with credentials that have run out
// with this code (HTTP 400, sometimes 403).
const QByteArray kExpiredTokenCode = "<Code>ExpiredToken</Code>";

// Needs an answer from the storage, one of the two statuses and the code in the body together, so
// a 403 for another reason is handed on as an ordinary failure.
bool isExpiredToken(const HttpResponse &response)
{
    return response.error.isNull() && (response.statusCode == 400 || response.statusCode == 403)
        && response.body.contains(kExpiredTokenCode);
}

// The transfer queue reports a refused file by its status only: a refusal
// that may come from credentials that ran out.
bool mayBeExpiredToken(const QString &queueError)
{
    // Matched as whole texts. A 400 or 403 with another cause passes too, which costs no more than
    // one repeated queue, since transferFinished() retries once.
    return queueError == QLatin1String("status 400") || queueError == QLatin1String("status 403");
}

// Temporary credentials work only with all three parts. This looks at presence alone: a record
// that has run out still passes and shows up later as an expired token reply.
bool credentialsAreValid(const QVariantMap &record)
{
    return !record.isEmpty() && !record.value(kAccessKeyId).toString().isEmpty()
        && !record.value(kSecretAccessKey).toString().isEmpty() && !record.value(kSessionToken).toString().isEmpty();
}

} // namespace

OrvoCloudProjectSync::OrvoCloudProjectSync(QObject *parent) : QObject(parent), m_coverWaitMs(ProjectCover::kThumbnailWaitMs)
{
    ProjectCover::coverDirectory(true);
}

// Defined here, where TransferQueue is a complete type: the header only declares it, and the
// unique_ptr members need the full type to delete their queues.
OrvoCloudProjectSync::~OrvoCloudProjectSync() = default;

// An error of the request itself is passed on unchanged. Otherwise the HTTP status becomes the
// code and the reply body the message, so a 404 gives error 404 in the "S3" domain.
platform::Error OrvoCloudProjectSync::storageError(const HttpResponse &response)
{
    if (!response.error.isNull()) return response.error;
    return {QStringLiteral("S3"), response.statusCode, {{QStringLiteral("message"), QString::fromUtf8(response.body)}}};
}

platform::Error OrvoCloudProjectSync::ownError(ErrorCode code, const QString &message) const
{
    return {errorDomain, code, {{QStringLiteral("message"), message}}};
}

bool OrvoCloudProjectSync::stopped() const { return m_isCancel || m_completed; }

// ---- Operations ----

bool OrvoCloudProjectSync::begin(Operation operation, const ProjectPtr &project, Progress progress,
                                 Completion completion)
{
    // The callbacks are stored before the member and project are checked, because the failure
    // handed to dispatchMain below reaches the caller through m_completeHandler.
    m_operation = operation;
    m_videoData = project;
    m_progressBlock = std::move(progress);
    m_completeHandler = std::move(completion);
    if (!m_member) m_member = OVServer::activityMember();
    if (m_member && m_videoData) return true;
    platform::dispatchMain(this, [this] { complete(false, ownError(NoMember, QStringLiteral("no member signed in"))); });
    return false;
}

void OrvoCloudProjectSync::uploadProject(const ProjectPtr &project, Progress progress, Completion completion)
{
    if (!begin(Operation::Upload, project, std::move(progress), std::move(completion))) return;
    // A version is what the cloud knows the project by: a project never
    // saved with one gets it now.
    if (m_videoData->modifiedVersion().isEmpty()) m_videoData->setNeedSave(true);
    // Saving comes before getLocalFiles(), so that the files listed and compared hold the project
    // as it is now.
    if (!m_videoData->save()) {
        platform::dispatchMain(this, [this] { complete(false, ownError(CannotSave, QStringLiteral("the project cannot be saved"))); });
        return;
    }
    getLocalFiles([this] { requireUserFolder([this] { openMission(); }); });
}

void OrvoCloudProjectSync::downloadProject(const ProjectPtr &project, Progress progress, Completion completion)
{
    if (!begin(Operation::Download, project, std::move(progress), std::move(completion))) return;
    // m_originFolderName is the name of the folder the files are taken to have been uploaded from:
    // the cloud record's project name, or the local folder's own name. uploadedRecordPath()
    // compares with it once the files are here.
    const bool onlyInCloud = m_videoData->cloudStatus() == 2;
    m_originFolderName = onlyInCloud ? m_videoData->cloudInfo().value(projectNameKey).toString()
                                     : QFileInfo(m_videoData->projectPath()).fileName();
    // The order is fixed: fetchSyncedFileInfo() builds its key from the folder name that
    // requireUserFolder() finds, and sends it with the client that fetchCredentials() makes.
    const auto afterLocalFiles = [this] {
        requireUserFolder([this] {
            fetchCredentials([this] {
                fetchSyncedFileInfo([this](const QList<QVariantMap> &entries) { downloadProjectFiles(entries); });
            });
        });
    };
    // A project only in the cloud has no files here to list, so m_localFiles stays empty and the
    // comparison starts from nothing.
    if (onlyInCloud)
        platform::dispatchMain(this, afterLocalFiles);
    else
        getLocalFiles(afterLocalFiles);
}

void OrvoCloudProjectSync::downloadCoverImageWithName(const QString &coverName, const ProjectPtr &project,
                                                      CoverHandler handler)
{
    // begin() is not used, as a cover job has neither progress nor completion. The caller hears
    // only through m_coverHandler, and complete() merely marks the job as ended.
    m_operation = Operation::Cover;
    m_videoData = project;
    m_coverHandler = std::move(handler);
    if (!m_member) m_member = OVServer::activityMember();
    // The name is joined to the cover folder below and later written there, so only a plain name
    // may pass. A refused name answers the handler with null; a missing member or project does not
    // call it at all.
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
    // The picture is loaded and digested on a worker. A missing file or one that does not load
    // gives a null MD5, which fetchCover() never takes as a match, so the cover is fetched again.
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
    // Set before the queues are cancelled: any signal they send while stopping then finds
    // stopped() true and cannot be reported as a failed transfer.
    m_isCancel = true;
    if (m_uploadManager) m_uploadManager->cancel();
    if (m_downloadManager) m_downloadManager->cancel();
    complete(false);
}

void OrvoCloudProjectSync::complete(bool success, const platform::Error &error)
{
    if (m_completed) return;
    // Set before the handler runs, so a cancelSync() or a second complete() made from inside the
    // handler returns at once.
    m_completed = true;
    // The completion may drop the last owner of the job.
    const auto keep = weak_from_this().lock();
    m_progressBlock = {};
    // The cover handler is dropped here without being called, so the cover steps must call it
    // before they call complete().
    m_coverHandler = {};
    // The exchange empties the member before the call, so whatever the handler captured is
    // released when this local copy goes.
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
    // The list is made once per job; a later call goes on with the same list, cover included.
    if (m_hasLocalFiles) {
        platform::dispatchMain(this, std::move(next));
        return;
    }
    m_localFiles = ProjectLocalFiles::localFiles(*m_videoData);
    // Stays empty unless the cover is really written below.
    m_coverPath.clear();
    const QString cover = ProjectCover::coverPath(m_videoData->projectID());
    // Without video materials or a path to write to, no cover is tried and the list stands as it
    // is.
    if (m_videoData->videoMaterialAry().empty() || cover.isNull()) {
        m_hasLocalFiles = true;
        platform::dispatchMain(this, std::move(next));
        return;
    }
    // `next` waits for the cover, because the cover file has to be in m_localFiles before the
    // files are compared. m_coverWaitMs bounds the wait for a frame.
    ProjectCover::writeCover(*m_videoData, cover, this, [this, cover, next = std::move(next)](bool written) {
        // A cover that could not be made is not listed (it would fail the
        // upload as an unreadable file).
        if (written && !m_localFiles.contains(cover)) {
            m_coverPath = cover;
            m_localFiles.append(cover);
        }
        m_hasLocalFiles = true;
        if (!stopped()) next();
    }, m_coverWaitMs);
}

void OrvoCloudProjectSync::requireUserFolder(std::function<void()> next)
{
    // The folder name becomes part of the object keys, so a name that is not plain counts as
    // missing.
    const auto nameOf = [](const QVariantMap &cloudInfo) {
        const QString name = cloudInfo.value(kUserFolderName).toString();
        return CloudObjectKeys::isPlainName(name) ? name : QString();
    };
    m_userFolderName = nameOf(m_member->cloudInfo());
    if (!m_userFolderName.isNull()) {
        // With a known name `next` runs inside this call; otherwise it runs later, from the
        // member's answer. Callers must cope with both.
        next();
        return;
    }
    // The member may answer after the job is gone, so the callback holds the job weakly and checks
    // it before touching anything.
    QPointer<OrvoCloudProjectSync> self(this);
    m_member->fetchCloudInfoWithComplention(
        [self, nameOf, next = std::move(next)](const std::shared_ptr<OVMember> &member, const QVariantMap &,
                                               const platform::Error &error) {
            if (!self || self->stopped()) return;
            // The name is read from the member's own cloud info, not from the record handed to the
            // callback. An answer without an error but also without a usable name ends the job
            // with NoUserFolder.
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
            // A new client replaces the old one instead of changing it: a request still running on
            // a worker, or an earlier queue, keeps the client it was given through its own shared
            // pointer.
            self->m_s3 = std::make_shared<const S3Client>(CloudStorageSettings::current(
                {record.value(kAccessKeyId).toString(), record.value(kSecretAccessKey).toString(),
                 record.value(kSessionToken).toString()}));
            next();
        });
}

void OrvoCloudProjectSync::renewCredentials(std::function<void()> next)
{
    // The refused credentials must go before the fetch, or the member could hand out the same ones
    // again. If the fetch fails, fetchCredentials() ends the job and `next` never runs.
    m_member->invalidAWSTokenInfo();
    m_member->setAwsTokenInfo({});
    fetchCredentials(std::move(next));
}

void OrvoCloudProjectSync::storageRequest(std::function<HttpResponse(const S3Client &)> request,
                                          std::function<void(const HttpResponse &)> done, bool retried)
{
    // The pointer is copied on the main thread, so the worker never reads m_s3 while a renewal
    // replaces it.
    const std::shared_ptr<const S3Client> client = m_s3;
    platform::dispatchGlobalThenMain(
        this, [client, request] { return request(*client); },
        [this, request, done, retried](const HttpResponse &response) {
            if (stopped()) return;
            // The repeat calls storageRequest() anew and so picks up the renewed client. It
            // carries retried = true: a second expired token reply goes to `done` as a plain
            // failure instead of looping.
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
                       // A list that cannot be fetched, even one answered with 404, ends the job.
                       // It must not pass for an empty list, which would look like a project with
                       // no files in the cloud.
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
        // The key functions hold copies of the plan and digests rather than the job itself, so a
        // queue keeps giving the same keys whatever happens to the job's members.
        const auto plan = m_uploadPlan;
        const auto digests = m_digests;
        queue->setKeyFunction([folder, projectID, plan, digests](const QString &path) {
            return CloudObjectKeys::projectFileKey(folder, projectID, digests.value(path), plan.recordPaths.value(path));
        });
        queue->setStoredKeys(std::move(storedKeys));
        queue->uploadFiles(paths);
    } else {
        const auto plan = m_downloadPlan;
        // Here `path` is the local target. Its key comes from the MD5 and record path in the cloud
        // list, since the local file differs or does not exist yet.
        queue->setKeyFunction([folder, projectID, plan](const QString &path) {
            return CloudObjectKeys::projectFileKey(folder, projectID, plan.md5OfTarget.value(path),
                                                   plan.recordPathOfTarget.value(path));
        });
        queue->downloadFiles(paths);
        QDir().mkpath(TransferStaging::defaultCachesDirectory());
    }
    // Kept so that transferFinished() can queue the same paths again. The expiry flag starts
    // afresh with each queue, while m_queueRetried lasts for the whole job.
    m_queuedPaths = paths;
    m_expiredInQueue = false;
    TransferQueue *raw = queue.get();
    // A refusal is only noted here. The decision to retry waits for the finished signal, when the
    // queue as a whole has ended.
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
    // Started last, when the signals are connected and the slot holds the queue, because
    // transferFinished() reads the failure reason from that slot.
    raw->start();
}

void OrvoCloudProjectSync::transferFinished(bool success)
{
    if (stopped()) return;
    if (!success) {
        // All the paths go into a new queue on the renewed client. m_queueRetried is set first and
        // never cleared, so a second refusal falls through to the failure below. The stored keys
        // matter only to an upload; makeQueue() ignores them for a download.
        if (m_expiredInQueue && !m_queueRetried) {
            m_queueRetried = true;
            const bool upload = m_operation == Operation::Upload;
            renewCredentials([this, upload] { makeQueue(upload, m_queuedPaths, m_storedKeys); });
            return;
        }
        const TransferQueue *queue = m_operation == Operation::Upload ? m_uploadManager.get() : m_downloadManager.get();
        const QString reason = queue ? queue->failureReason() : QString();
        complete(false, ownError(TransferFailed, reason.isEmpty() ? QStringLiteral("a file could not be transferred") : reason));
        return;
    }
    if (m_operation == Operation::Upload)
        uploadFileList();
    else
        finishDownload();
}
