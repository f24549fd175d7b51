/*
 * Works out the file differences between a local project and its cloud list. Digests come first,
 * either blocking or from parallel workers that share one DigestRun, and are then passed into the
 * plan functions together with the list entries. Both plans match files by record path, not by
 * local path, and compare MD5 texts. They only return what is to be done; sending, fetching and
 * deleting are left to the caller.
 */
#include "app/cloud/CloudSyncCompare.h"

#include "app/cloud/CloudFileEntry.h"
#include "app/cloud/CloudObjectKeys.h"
#include "app/cloud/FileMD5.h"

#include "platform/foundation/Dispatch.h"

#include <QtCore/QFileInfo>
#include <QtCore/QMutex>
#include <QtCore/QPointer>
#include <QtCore/QSet>

#include <memory>

const QString CloudSyncCompare::projectFileName = QStringLiteral("quiblet.plist");

namespace {

// The digests of one compare step, filled by the workers.
struct DigestRun {
    // Guards the two fields below, which the workers change from several threads.
    QMutex mutex;
    CloudSyncCompare::Digests digests;
    // Files still without a result; the worker that brings it to 0 hands over the digests.
    qsizetype remaining = 0;
};

} // namespace

CloudSyncCompare::Digests CloudSyncCompare::digestsOf(const QStringList &paths)
{
    Digests digests;
    for (const QString &path : paths) digests.insert(path, FileMD5::fileMD5String(path));
    return digests;
}

void CloudSyncCompare::computeDigests(const QStringList &paths, QObject *context, std::function<void(Digests)> done)
{
    // The context may be destroyed while workers still read files, so it is watched and tested
    // just before the callback.
    QPointer<QObject> guard(context);
    // With no files there is no worker to bring the count to 0, so the empty result is posted from
    // here.
    if (paths.isEmpty()) {
        platform::dispatchMain(context, [done = std::move(done)] { done({}); });
        return;
    }
    auto run = std::make_shared<DigestRun>();
    // The full count is set before the first dispatch, or a fast worker could reach 0 early. A
    // path listed twice counts twice, as each listing gets its own worker.
    run->remaining = paths.size();
    auto finish = std::make_shared<std::function<void(Digests)>>(std::move(done));
    for (const QString &path : paths) {
        platform::dispatchGlobal([run, finish, guard, path] {
            // The file is read before the lock is taken; otherwise the workers would wait for each
            // other.
            const QString md5 = FileMD5::fileMD5String(path);
            QMutexLocker lock(&run->mutex);
            run->digests.insert(path, md5);
            if (--run->remaining > 0) return;
            // Only the last worker gets here, so nothing else touches the digests once they are
            // moved out.
            Digests digests = std::move(run->digests);
            lock.unlock();
            platform::detail::runOnMainThread([guard, finish, digests = std::move(digests)]() mutable {
                if (guard) (*finish)(std::move(digests));
            });
        });
    }
}

CloudSyncCompare::UploadPlan CloudSyncCompare::uploadPlan(const QStringList &localFiles, const Digests &digests,
                                                          const CloudRecordPath &records,
                                                          const QList<QVariantMap> &cloudEntries)
{
    QHash<QString, QString> cloudMD5; // record path -> MD5 of its first entry
    for (const QVariantMap &entry : cloudEntries) {
        const QString path = CloudFileEntry::filePath(entry);
        if (!cloudMD5.contains(path)) cloudMD5.insert(path, CloudFileEntry::md5(entry));
    }
    UploadPlan plan;
    for (const QString &file : localFiles) {
        const QString md5 = digests.value(file);
        // A path missing from the digests also gives a null string and stops the plan. The send
        // list and entries are emptied so that no partial list can be used; the record paths
        // gathered so far stay.
        if (md5.isNull()) {
            plan.unreadable = file;
            plan.toSend.clear();
            plan.entries.clear();
            return plan;
        }
        const QString record = records.recordFilePath(file);
        plan.recordPaths.insert(file, record);
        const auto cloud = cloudMD5.constFind(record);
        // Hexadecimal digits may differ in case between the two sides, so "AB" and "ab" count as
        // the same content.
        if (cloud == cloudMD5.cend() || cloud->compare(md5, Qt::CaseInsensitive) != 0) plan.toSend.append(file);
        // Unchanged files get an entry too, because these entries make up the whole new list, not
        // just its changes.
        plan.entries.append(CloudFileEntry::entry(record, md5, CloudFileEntry::fileSizeAtPath(file)));
    }
    return plan;
}

CloudSyncCompare::DownloadPlan CloudSyncCompare::downloadPlan(const DownloadInput &input,
                                                              const QList<QVariantMap> &cloudEntries)
{
    DownloadPlan plan;
    const auto refuse = [&plan](const QString &why) {
        // Drops the targets collected so far, so a refused plan carries nothing but its reason.
        plan = {};
        plan.refusal = why;
        return plan;
    };
    if (cloudEntries.isEmpty()) return refuse(QStringLiteral("the cloud file list is empty or unreadable"));

    const CloudRecordPath records(input.projectID, input.projectFolder);
    // Record path -> first local file of that record path.
    QHash<QString, QString> localByRecord;
    for (const QString &file : input.localFiles) {
        const QString record = records.recordFilePath(file);
        if (!localByRecord.contains(record)) localByRecord.insert(record, file);
    }
    const QString coverName = QFileInfo(input.coverPath).fileName();
    QSet<QString> named;
    bool hasProjectFile = false;
    for (const QVariantMap &entry : cloudEntries) {
        const QString name = CloudFileEntry::filePath(entry);
        // Tested before the name is joined to a folder below, so a name such as "../x" ends the
        // whole plan instead of leading outside.
        if (!CloudObjectKeys::isPlainName(name)) return refuse(QStringLiteral("the cloud file list names an unsafe path"));
        hasProjectFile = hasProjectFile || name == projectFileName;
        // The first entry of a name counts.
        if (named.contains(name)) continue;
        // Noted before the MD5 comparison, so files that need no fetch are also kept out of the
        // deletions.
        named.insert(name);
        const QString md5 = CloudFileEntry::md5(entry).toLower();
        // A null path means there is no local copy to compare, which makes the entry a download.
        const QString local = input.onlyInCloud ? QString() : localByRecord.value(name);
        if (!local.isNull() && input.digests.value(local) == md5) continue;
        if (!CloudObjectKeys::isMD5Text(md5)) return refuse(QStringLiteral("the cloud file list holds an entry without MD5"));
        // Downloads land in the project folder only (an outside source
        // comes in under its record path), the cover in its own folder.
        const QString target = (!coverName.isEmpty() && name == coverName) ? input.coverPath
                                                                            : input.projectFolder + QLatin1Char('/') + name;
        // The three containers are filled together, so each target has its MD5 and record path.
        // With the folder "/p", the entry "clip.mov" becomes "/p/clip.mov".
        plan.targets.append(target);
        plan.md5OfTarget.insert(target, md5);
        plan.recordPathOfTarget.insert(target, name);
    }
    if (!hasProjectFile) return refuse(QStringLiteral("the cloud file list has no project file"));
    for (const QString &file : input.localFiles) {
        const QFileInfo info(file);
        // The folder is compared as text and must be the project folder itself. With "/p", an
        // unnamed "/p/old.mov" is deleted, while "/p/sub/old.mov" and sources elsewhere stay.
        if (!named.contains(records.recordFilePath(file)) && info.path() == input.projectFolder) plan.deletions.append(file);
    }
    return plan;
}
