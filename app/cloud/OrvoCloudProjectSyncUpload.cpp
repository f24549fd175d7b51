// The upload steps of a sync job: the mission, the compare, the transfers,
// the new cloud file list and the closed mission.

#include "app/cloud/OrvoCloudProjectSync.h"

#include "app/cloud/CloudFileEntry.h"
#include "app/cloud/CloudFileList.h"
#include "app/cloud/CloudObjectKeys.h"
#include "app/member/OVMember.h"
#include "app/member/TokenInfo.h"
#include "app/model/document/VideoDataManager.h"

#include "platform/net/HttpResponse.h"
#include "platform/net/S3Client.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDate>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QSaveFile>

using platform::net::HttpResponse;
using platform::net::S3Client;

namespace {

const QString kMissionId = QStringLiteral("mission_id");
const QString kListFileSuffix = QStringLiteral("_cloudFile.xml");
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

} // namespace

// Each step starts from the reply to the one before: the mission request yields the id, then the
// credentials are fetched, then the synced file entries, and those go to uploadProjectFiles. A
// failure on the way ends the job through complete(false, ...).
void OrvoCloudProjectSync::openMission()
{
    // The reply can arrive after this object is gone, so the callbacks hold a guarded pointer,
    // which turns null on destruction, and test it before touching a member.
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
            // submitFileInfo closes the mission with this id, so a reply without one ends the job
            // before anything is transferred.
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
    // The entries are captured by value because the parameter is a reference and the digests are
    // handed over in a callback.
    CloudSyncCompare::computeDigests(m_localFiles, this, [this, cloudEntries](CloudSyncCompare::Digests digests) {
        if (stopped()) return;
        m_digests = std::move(digests);
        const CloudRecordPath records(m_videoData->projectID(), m_videoData->projectPath());
        // The plan is kept as a member because later steps read it: toSend drives the transfers
        // here, and entries becomes the file list written by uploadFileList.
        m_uploadPlan = CloudSyncCompare::uploadPlan(m_localFiles, m_digests, records, cloudEntries);
        // One unreadable file stops the whole job before any transfer, and its path goes into the
        // error text.
        if (!m_uploadPlan.unreadable.isNull()) {
            complete(false, ownError(UnreadableFile, QStringLiteral("cannot read ") + m_uploadPlan.unreadable));
            return;
        }
        // With nothing to send, the job goes straight to closing the mission; neither a transfer
        // queue nor uploadFileList is involved on this path.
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
            // A failed listing does not fail the job. The value stays nullopt, which is different
            // from a successful but empty list, though TransferQueue::upload passes no file over
            // in either case.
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
    // The tests run left to right: a null key stops before the file is opened, and commit is
    // reached only after the full byte count was accepted. Until commit succeeds, QSaveFile leaves
    // nothing new under the final path.
    if (key.isNull() || !file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        complete(false, ownError(TransferFailed, QStringLiteral("the cloud file list cannot be written")));
        return;
    }
    // The digest comes from the bytes in memory, the same ones just written, so the file need not
    // be read again.
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
    storageRequest([key, path, md5](const S3Client &client) { return client.putFile(key, path, md5); },
                   [this, path](const HttpResponse &response) {
                       // The temporary file has served its purpose whatever the response says, so
                       // it is removed before the branch on success.
                       QFile::remove(path);
                       if (!S3Client::isSuccess(response)) {
                           complete(false, storageError(response));
                           return;
                       }
                       // The mission is closed only after the list is stored, because the closing
                       // request names that list as its file_name.
                       submitFileInfo();
                   });
}

void OrvoCloudProjectSync::submitFileInfo()
{
    // The request carries the mission id from openMission, the name of the file list, and the
    // version the list was built with.
    QVariantMap info{
        {QStringLiteral("access_token"), TokenInfo::accessToken(m_member->tokenInfo())},
        {QStringLiteral("file_name"), CloudObjectKeys::cloudFileListName},
        {projectNameKey, m_videoData->projectName()},
        {QStringLiteral("id"), m_missionId},
        {QStringLiteral("other_infos"), QVariantMap{{QStringLiteral("duration"), m_videoData->playDuration()}}},
        {QStringLiteral("project_created_at"), QDate::currentDate().toString(kDateFormat)},
        {QStringLiteral("version"), m_videoData->modifiedVersion()},
    };
    // The cover entry is left out altogether when there is no cover path; otherwise only the bare
    // file name is sent, so "/x/p1_cover.png" becomes "p1_cover.png".
    if (!m_coverPath.isEmpty()) info.insert(QStringLiteral("cover_name"), QFileInfo(m_coverPath).fileName());
    QPointer<OrvoCloudProjectSync> self(this);
    m_member->finishUploadRequestWithInfo(
        info, [self](const std::shared_ptr<OVMember> &, const QVariantMap &, const platform::Error &error) {
            if (!self || self->stopped()) return;
            if (!error.isNull()) {
                self->complete(false, error);
                return;
            }
            // The synced version moves only after the closing request succeeded, so a job that
            // fails earlier leaves the old value in place.
            self->m_videoData->setSyncedVersion(self->m_videoData->modifiedVersion());
            self->complete(true);
        });
}
