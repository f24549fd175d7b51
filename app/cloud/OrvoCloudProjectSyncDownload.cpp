// The download steps of a sync job (compare, transfers, the finish that
// brings the project to the cloud's version) and the cover download.

#include "app/cloud/OrvoCloudProjectSync.h"

#include "app/cloud/CloudFileEntry.h"
#include "app/cloud/CloudObjectKeys.h"
#include "app/cloud/DownloadedProjectPaths.h"
#include "app/cloud/ProjectCover.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/StoredValue.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/model/undo/OVUndoManager.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/net/HttpResponse.h"
#include "platform/net/S3Client.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>

#include <algorithm>

using platform::net::HttpResponse;
using platform::net::S3Client;

namespace {

// Moves a folder; across file systems by copying its tree and removing the
// original once the copy is whole.
bool moveFolder(const QString &from, const QString &to)
{
    if (QDir().rename(from, to)) return true;
    if (!QDir().mkpath(to)) return false;
    // Hidden and system entries are included so that nothing but links is left out of the copy.
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    const QDir source(from);
    while (it.hasNext()) {
        const QString path = it.next();
        // The path relative to the source is put under the target: moving /a to /b takes
        // /a/media/x.mov to /b/media/x.mov. The iterator gives a folder before its contents, so
        // the parent already exists when a file is copied.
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

void OrvoCloudProjectSync::downloadProjectFiles(const QList<QVariantMap> &cloudEntries)
{
    // Digests are computed on workers. For a project only in the cloud the list is empty, so
    // nothing local can match an entry.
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
        // Checked before the folder is made or a transfer starts, so a refused list leaves the
        // disk as it was.
        if (!m_downloadPlan.refusal.isEmpty()) {
            complete(false, ownError(RefusedCloudList, m_downloadPlan.refusal));
            return;
        }
        // finishDownload() uses these names to tell which paths in the downloaded project file
        // have a fetched copy.
        m_cloudNames.clear();
        for (const QVariantMap &entry : cloudEntries) m_cloudNames.append(CloudFileEntry::filePath(entry));
        // The transfers write into this folder, so it must exist before the queue starts.
        if (input.onlyInCloud && !QDir().mkpath(input.projectFolder)) {
            complete(false, ownError(CannotMoveProject, QStringLiteral("the project folder cannot be made")));
            return;
        }
        // With nothing to fetch the finish still runs: there may be files to delete, and the
        // project file still has to be brought inside and read again.
        if (m_downloadPlan.targets.isEmpty()) {
            finishDownload();
            return;
        }
        makeQueue(false, m_downloadPlan.targets, std::nullopt);
    });
}

QString OrvoCloudProjectSync::uploadedRecordPath(const QString &path) const
{
    // Only the name of the directly enclosing folder is compared. With the origin name "Trip",
    // /home/u/Trip/a.mov gives "a.mov", while /home/u/Trip/media/a.mov has the parent "media" and
    // goes through CloudRecordPath like any other path.
    const QFileInfo info(path);
    // A project only in the cloud was uploaded from a folder named like the
    // project: its files there were listed under their bare names.
    if (m_videoData->cloudInfo().contains(projectNameKey) && !m_originFolderName.isEmpty()
        && info.dir().dirName() == m_originFolderName)
        return info.fileName();
    return CloudRecordPath(m_videoData->projectID(), m_videoData->projectPath()).recordFilePath(path);
}

void OrvoCloudProjectSync::finishDownload()
{
    const bool onlyInCloud = m_videoData->cloudStatus() == 2;
    // The steps recorded on this project no longer fit its files; another
    // open project keeps its own.
    if (OVQuibletManager::defaultManager().currentVideo() == m_videoData)
        OVUndoManager::defaultManager().clearVideoDataActions();
    // The planned deletions are paths in the folder as it was compared, so they must be done
    // before moveFolder() gives that folder a new place.
    for (const QString &file : std::as_const(m_downloadPlan.deletions)) QFile::remove(file);
    if (onlyInCloud) {
        // The name comes from the cloud record and becomes a folder name on this computer. One
        // that is not a plain file name is replaced by the project id.
        QString name = m_videoData->cloudInfo().value(projectNameKey).toString();
        if (!StoredValue::isPlainFileName(name)) name = m_videoData->projectID();
        const QString target = OVQuibletManager::defaultManager().projectFilePathWithName(name);
        if (!moveFolder(m_videoData->projectPath(), target)) {
            complete(false, ownError(CannotMoveProject, QStringLiteral("the project cannot move into the projects folder")));
            return;
        }
        // The project must know its new folder first, since the path rewrite and the reading below
        // both start from projectPath().
        m_videoData->adoptProjectFolder(target);
    }
    // Whatever the downloaded project file names, its sources now point
    // inside the project's folder, before anything reads them.
    const DownloadedProjectPaths paths(m_videoData->projectPath(), m_cloudNames,
                                       [this](const QString &path) { return uploadedRecordPath(path); });
    if (!paths.rewriteProjectFile()) {
        complete(false, ownError(UnreadableFile, QStringLiteral("the downloaded project file cannot be read")));
        return;
    }
    // The project still holds what it had before the download. It is read from the rewritten file
    // first, or save() would put the old state over the fetched one.
    m_videoData->update();
    // The project now is the cloud's version: it keeps that version.
    m_videoData->setNeedSave(false);
    m_videoData->save();
    m_videoData->update();

    QVariantList cloudProjects = GeneralModel::shared().cloudProjects();
    // Matched by project id rather than by pointer, since the list may hold another object for the
    // same project. The search and removal work on a copy, which is set back only when an entry
    // was removed.
    const auto same = std::find_if(cloudProjects.begin(), cloudProjects.end(), [this](const QVariant &entry) {
        const auto project = entry.value<std::shared_ptr<VideoDataManager>>();
        return project && project->projectID() == m_videoData->projectID();
    });
    if (same != cloudProjects.end()) {
        cloudProjects.erase(same);
        GeneralModel::shared().setCloudProjects(cloudProjects);
    }
    // Posted before complete(), whose handler may release the last owner of the job and with it
    // the job's hold on the project.
    platform::NotificationCenter::defaultCenter().postNotification(refreshProjectNotification,
                                                                   QVariant::fromValue(m_videoData.get()));
    complete(true);
}

void OrvoCloudProjectSync::fetchCover(const QString &coverName, const QString &localMD5,
                                      const QList<QVariantMap> &entries)
{
    // Holds the MD5 of the last entry with this name, unless an earlier one equals the local MD5
    // and ends the search. Lower case matters, as the digests compared with it are written that
    // way.
    QString remembered;
    for (const QVariantMap &entry : entries) {
        if (CloudFileEntry::filePath(entry) != coverName) continue;
        const QString md5 = CloudFileEntry::md5(entry).toLower();
        if (!localMD5.isNull() && md5 == localMD5) {
            // The handler is called ahead of complete(), which would drop it; the later branches
            // keep the same order.
            if (m_coverHandler) m_coverHandler(m_coverPath);
            complete(true);
            return;
        }
        remembered = md5;
    }
    const QString key = CloudObjectKeys::projectFileKey(m_userFolderName, m_videoData->projectID(), remembered, coverName);
    // Without a key there is nothing to ask the storage for, so the handler is told null.
    if (key.isNull()) {
        if (m_coverHandler) m_coverHandler({});
        complete(false);
        return;
    }
    storageRequest([key](const S3Client &client) { return client.send("GET", key); },
                   [this, remembered](const HttpResponse &response) {
                       // A successful status is not enough: the body must have the listed MD5, so
                       // a cut or different picture is never stored as the cover.
                       const bool fetched = S3Client::isSuccess(response)
                           && QCryptographicHash::hash(response.body, QCryptographicHash::Md5).toHex() == remembered.toLatin1();
                       // QSaveFile replaces the cover only at commit(). After a failed fetch or a
                       // short write the file already there stays as it is, though the handler
                       // still gets null.
                       QSaveFile file(m_coverPath);
                       const bool written = fetched && file.open(QIODevice::WriteOnly)
                           && file.write(response.body) == response.body.size() && file.commit();
                       if (m_coverHandler) m_coverHandler(written ? m_coverPath : QString());
                       complete(written);
                   });
}
