// Downloads against the scripted service: a round trip through the storage
// into a project only in the cloud, a local project brought up to the
// cloud's version, lists or transfers that fail with nothing written, moved
// or deleted (and the failed file named), and the undo history a finished
// download drops.

#include "tests/cloud-sync/SyncFixture.h"

#include "app/cloud/CloudFileEntry.h"
#include "app/cloud/CloudFileList.h"
#include "app/cloud/CloudObjectKeys.h"
#include "app/cloud/ProjectCover.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVSource.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/model/undo/OVUndoManager.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UndoManager.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QUrl>
#include <QtGui/QImage>

// The helpers supply the cloud's side in two ways: serveStoredObjects() replays what a real upload
// sent, while entryFor() and objectKey() describe a cloud state made up by the test. Both derive
// the MD5 from the bytes given, so list entry and object key agree as long as they get the same
// bytes.
class SyncJobDownload : public SyncFixture {
protected:
    // Serves back every object the storage received so far.
    void serveStoredObjects()
    {
        // Keyed by path, so an object sent twice is served with its last body. The recorded path
        // is already percent-encoded and goes back unchanged. Call this after the upload has
        // completed and before the download starts.
        QHash<QString, QByteArray> stored;
        for (const QJsonValue &value : m_service.requests()) {
            const QJsonObject record = value.toObject();
            if (record.value("method").toString() == QLatin1String("PUT"))
                stored.insert(record.value("path").toString(), quiblet::test::recordBody(record));
        }
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            m_service.respond({{"method", "GET"}, {"path", it.key()}, {"body_b64", QString::fromLatin1(it.value().toBase64())}});
    }

    QVariantMap entryFor(const QString &name, const QByteArray &bytes)
    {
        // The entry matches a local file exactly when the bytes are the same, so passing other
        // bytes is how a test says that the cloud's file has changed.
        return CloudFileEntry::entry(name, md5Of(bytes), bytes.size());
    }

    QString objectKey(const QString &pid, const QString &name, const QByteArray &bytes)
    {
        // The MD5 is part of the key, so new content under the same name is a different object and
        // a reply for the old content can't answer for it.
        return CloudObjectKeys::projectFileKey(QLatin1String(kUserFolder), pid, md5Of(bytes), name);
    }
};

TEST_F(SyncJobDownload, ARoundTripBringsBackAProjectOnlyInTheCloud)
{
    const auto original = makeProject(QStringLiteral("Reise über Berge"));
    const QString pid = original->projectID();
    const QString folder = original->projectPath();
    // Read before the upload, so the checks at the end also show that neither the upload nor the
    // download gave the project another version.
    const QString version = original->modifiedVersion();
    replyDataCenter();
    // The temporary job lives until the end of the full expression, and upload() returns after the
    // completion, so the job outlasts its own run.
    ASSERT_TRUE(upload(*makeJob(), original).success);
    // Taken after the upload, so the comparison is with the folder as the upload left it.
    const QHash<QString, QByteArray> before = folderFiles(folder);
    const QByteArray shot = readAll(m_outside + QStringLiteral("/shot.png"));
    const QByteArray cover = readAll(ProjectCover::coverPath(pid));

    // Delete the project and its cover; the outside file stays where it is.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    // With the local cover gone, the cover found at the end has to come from the storage.
    QFile::remove(ProjectCover::coverPath(pid));
    serveStoredObjects();
    const QString placeholderFolder = m_root + QStringLiteral("/tmp/") + pid;
    auto placeholder = std::make_shared<VideoDataManager>(placeholderFolder);
    placeholder->setProjectID(pid);
    placeholder->setModifiedVersion({});
    placeholder->setSyncedVersion(version);
    placeholder->setCloudInfo({{QStringLiteral("project_name"), QStringLiteral("Reise über Berge")}});
    ASSERT_EQ(placeholder->cloudStatus(), 2);
    // Puts the placeholder into the shared cloud list, so that the empty list expected below shows
    // the download took it out.
    GeneralModel::shared().setCloudProjects({QVariant::fromValue(placeholder)});
    int refreshes = 0;
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        this, QStringLiteral("RefreshProjectNotification"), [&](const platform::Notification &n) {
            // Counts refreshes for this placeholder alone, compared by address; notices about
            // another project don't raise the count.
            if (n.object.value<VideoDataManager *>() == placeholder.get()) ++refreshes;
        });

    const SyncOutcome outcome = download(*makeJob(), placeholder);
    // Comes before the first ASSERT on the outcome: a failed ASSERT leaves the test at once, and
    // the observer would stay registered with references to locals that are gone.
    platform::NotificationCenter::defaultCenter().removeObserverToken(token);
    ASSERT_TRUE(outcome.success) << outcome.error.message().toStdString();
    EXPECT_EQ(outcome.completions, 1);
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(GeneralModel::shared().cloudProjects().isEmpty());

    // Moved into the projects folder under its name, the temporary folder gone.
    EXPECT_EQ(placeholder->projectPath(), folder);
    EXPECT_EQ(placeholder->projectName(), QStringLiteral("Reise über Berge"));
    EXPECT_FALSE(QFileInfo::exists(placeholderFolder));
    const QHash<QString, QByteArray> after = folderFiles(folder);
    // The project file isn't compared, since the path of the outside source now leads into the
    // folder.
    for (const QString &name : {QStringLiteral("pic.png"), QStringLiteral("sound.wav")}) EXPECT_EQ(after.value(name), before.value(name)) << name.toStdString();
    // The outside source came in under its record path.
    EXPECT_EQ(after.value(QStringLiteral("Außen_shot.png")), shot);
    EXPECT_EQ(readAll(m_outside + QStringLiteral("/shot.png")), shot);
    EXPECT_EQ(readAll(ProjectCover::coverPath(pid)), cover);
    // The cover is stored beside the project's files under this name but belongs at coverPath(),
    // so it must not be left in the project folder.
    EXPECT_FALSE(after.contains(pid + QStringLiteral("_cover.png")));
    // Every source points into the project folder; the version is the uploaded one.
    ASSERT_EQ(placeholder->allSources().size(), 2u);
    for (const auto &source : placeholder->allSources())
        EXPECT_TRUE(source->filePath().startsWith(folder + QLatin1Char('/'))) << source->filePath().toStdString();
    EXPECT_EQ(placeholder->modifiedVersion(), version);
    // A second manager reads the project from disk, which shows that the version was saved and not
    // just set in memory.
    EXPECT_EQ(VideoDataManager(folder).modifiedVersion(), version);
}

TEST_F(SyncJobDownload, ALocalProjectTakesTheCloudsVersion)
{
    const auto project = makeProject();
    const QString pid = project->projectID();
    const QString folder = project->projectPath();
    // No valid picture, which is enough here because the file is checked by its bytes alone.
    const QByteArray newPic = "a new picture";
    const QByteArray oldShot = readAll(m_outside + QStringLiteral("/shot.png"));
    QImage redShot(16, 16, QImage::Format_RGB32);
    redShot.fill(Qt::red);
    QByteArray newShot;
    QBuffer buffer(&newShot);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && redShot.save(&buffer, "PNG"));
    // The cloud holds the folder as it is, but for a new picture and a new
    // outside picture; a file only here goes.
    QList<QVariantMap> entries;
    // Listed before stale.txt is written, so that file is missing from the cloud's list and counts
    // as one to delete.
    const QHash<QString, QByteArray> files = folderFiles(folder);
    // Files other than pic.png are listed with their local bytes and so need no transfer; pic.png
    // gets the MD5 of the new bytes and has to be fetched.
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        entries.append(entryFor(it.key(), it.key() == QLatin1String("pic.png") ? newPic : it.value()));
    entries.append(entryFor(QStringLiteral("Außen_shot.png"), newShot));
    ASSERT_TRUE(writeAll(folder + QStringLiteral("/stale.txt"), "not in the cloud"));
    project->setSyncedVersion(project->modifiedVersion());
    replyDataCenter();
    // The list carries the version the project already has, so the transfers expected below follow
    // from the file entries and not from a newer version number.
    replyCloudList(pid, CloudFileList::xmlDataWithFilesInfo(entries, project->modifiedVersion()));
    replyObject(objectKey(pid, QStringLiteral("pic.png"), newPic), newPic);
    replyObject(objectKey(pid, QStringLiteral("Außen_shot.png"), newShot), newShot);

    const SyncOutcome outcome = download(*makeJob(), project);
    ASSERT_TRUE(outcome.success) << outcome.error.message().toStdString();
    QStringList gets = storageRequests(QStringLiteral("GET"));
    // Both sides are sorted because the order in which the files are requested isn't part of the
    // expectation.
    std::sort(gets.begin(), gets.end());
    QStringList expected{objectKey(pid, QStringLiteral("Außen_shot.png"), newShot), listKey(pid),
                         objectKey(pid, QStringLiteral("pic.png"), newPic)};
    std::sort(expected.begin(), expected.end());
    // Exactly three requests: the list and the two changed files. A GET for the unchanged
    // sound.wav would fail this.
    EXPECT_EQ(gets, expected);
    EXPECT_EQ(readAll(folder + QStringLiteral("/pic.png")), newPic);
    EXPECT_EQ(readAll(folder + QStringLiteral("/Außen_shot.png")), newShot);
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/stale.txt")));
    // The outside source now uses the copy inside; the original is untouched.
    EXPECT_EQ(readAll(m_outside + QStringLiteral("/shot.png")), oldShot);
    for (const auto &source : project->allSources())
        EXPECT_TRUE(source->filePath().startsWith(folder + QLatin1Char('/'))) << source->filePath().toStdString();
    // Two files are fetched and two values reported, the last being 0.9 and not 1: the completion,
    // not the progress, tells the end.
    EXPECT_EQ(outcome.progress, (QList<float>{0.5f, 0.9f}));
}

TEST_F(SyncJobDownload, RefusedListsAndFailedFilesWriteMoveAndDeleteNothing)
{
    const QByteArray good = "good bytes";
    struct Row {
        const char *name;
        QList<QPair<QString, QByteArray>> entries; // name, bytes (MD5 listed)
        bool rawGarbage;
        int objectStatus;
    };
    // The three rows with a bad name also list quiblet.plist, so the name alone is the reason for
    // the refusal. The last row has a proper list and fails later, at the transfer.
    const Row rows[] = {
        {"a parent folder", {{"quiblet.plist", good}, {"../x", good}}, false, 200},
        {"a folder in the name", {{"quiblet.plist", good}, {"a/b", good}}, false, 200},
        {"dot dot", {{"quiblet.plist", good}, {"..", good}}, false, 200},
        {"no project file", {{"pic.png", good}}, false, 200},
        {"an empty list", {}, false, 200},
        {"data that is no list", {}, true, 200},
        {"a file not fetched", {{"quiblet.plist", good}, {"pic.png", good}}, false, 404},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row counts its own storage requests below, so those of the row before must be gone.
        m_service.clear();
        // The row name becomes the folder name, "a parent folder" giving "a_parent_folder", so
        // each row works in a folder of its own.
        const auto project = makeProject(QString::fromLatin1(row.name).replace(QLatin1Char(' '), QLatin1Char('_')));
        const QString folder = project->projectPath();
        ASSERT_TRUE(writeAll(folder + QStringLiteral("/stale.txt"), "kept"));
        project->setSyncedVersion(project->modifiedVersion());
        // Includes stale.txt, which isn't in the cloud's list and which a successful download
        // would delete; the comparison below therefore also catches a deletion made before the
        // failure.
        const QHash<QString, QByteArray> before = folderFiles(folder);
        // The neighbours are recorded as well, because "../x" seen from the project folder would
        // land among them.
        const QStringList parentBefore = QDir(m_projects).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        QList<QVariantMap> entries;
        // The path is written out by hand with the slash encoded too: the name "a/b" ends up as
        // "<md5>_a%2Fb", one segment below the project id, where storagePath() would keep the
        // slash.
        for (const auto &[name, bytes] : row.entries) {
            entries.append(CloudFileEntry::entry(name, md5Of(bytes), bytes.size()));
            // Every object is there, so only the checks can stop a write.
            m_service.respond({{"method", "GET"},
                               {"path", QStringLiteral("/quibletvideo/uf/") + project->projectID() + QLatin1Char('/')
                                            + QString::fromLatin1(QUrl::toPercentEncoding(md5Of(bytes) + QLatin1Char('_') + name))},
                               {"status", row.objectStatus},
                               {"body", QString::fromLatin1(bytes)}});
        }
        replyDataCenter();
        // The row with an empty list still gets the output of the list writer, with no entries in
        // it; the garbage row gets an unclosed tag instead.
        replyCloudList(project->projectID(), row.rawGarbage ? QByteArray("<not xml") : CloudFileList::xmlDataWithFilesInfo(entries, QStringLiteral("1")));
        const SyncOutcome outcome = download(*makeJob(), project);
        // A failure too has to be reported exactly once, and with an error set.
        EXPECT_EQ(outcome.completions, 1);
        EXPECT_FALSE(outcome.success);
        EXPECT_FALSE(outcome.error.isNull());
        if (row.objectStatus != 200) {
            // The user learns which file failed and why.
            const QString message = outcome.error.message();
            // Both listed objects answer 404 and either may fail first, so either name is
            // accepted.
            EXPECT_TRUE(message == QLatin1String("quiblet.plist: status 404") || message == QLatin1String("pic.png: status 404"))
                << message.toStdString();
        }
        EXPECT_EQ(folderFiles(folder), before);
        EXPECT_EQ(QDir(m_projects).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), parentBefore);
        // This is one level above where "../x" leads from the project folder; that nearer place is
        // covered by the comparison of the projects folder.
        EXPECT_FALSE(QFileInfo::exists(m_root + QStringLiteral("/data/x")));
        if (row.objectStatus == 200) {
            // A refused list must stop the job before it asks for an object, leaving the list as
            // the sole GET. The 404 row is exempt because it does get as far as the objects.
            EXPECT_EQ(storageRequests(QStringLiteral("GET")), QStringList{listKey(project->projectID())});
        }
    }
}

TEST_F(SyncJobDownload, ACoverIsFetchedOnlyWhenTheLocalOneDiffers)
{
    const auto project = makeProject();
    // A project the cloud knows (a tile of the cloud list).
    project->setSyncedVersion(project->modifiedVersion());
    const QString pid = project->projectID();
    const QString name = pid + QStringLiteral("_cover.png");
    const QString coverPath = ProjectCover::coverPath(pid);
    QImage blue(8, 8, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    QByteArray cloudCover;
    QBuffer buffer(&cloudCover);
    // The bytes are TIFF although the name ends in .png, so the byte comparison at the end would
    // notice a cover that was decoded and saved again as PNG.
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && blue.save(&buffer, "TIFF"));
    struct Row {
        const char *name;
        QByteArray local;        // empty: no local cover
        bool listed;
        bool fetched;
        bool handedPath;
    };
    // The path is handed over when the cover is listed, and a fetch happens when it is listed and
    // the local bytes differ. The last row has a matching local cover and still gets an empty
    // path, as the list doesn't name it.
    const Row rows[] = {
        {"the same cover here", cloudCover, true, false, true},
        {"another cover here", "not a picture", true, true, true},
        {"none here", {}, true, true, true},
        {"not in the list", cloudCover, false, false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one project and so one cover path; without this the cover of an earlier
        // row would be there in the row that needs none.
        QFile::remove(coverPath);
        if (!row.local.isEmpty()) {
            ASSERT_TRUE(writeAll(coverPath, row.local));
        }
        m_service.clear();
        replyDataCenter();
        // No object is scripted for this project file: fetching a cover reads the list but
        // transfers none of the project's other files.
        QList<QVariantMap> entries{entryFor(QStringLiteral("quiblet.plist"), "p")};
        if (row.listed) entries.append(entryFor(name, cloudCover));
        replyCloudList(pid, CloudFileList::xmlDataWithFilesInfo(entries, QStringLiteral("1")));
        // Scripted in each row, even where no fetch is expected, so a missing GET is the job's
        // decision and not a lack of a reply.
        replyObject(objectKey(pid, name, cloudCover), cloudCover);
        const auto job = makeJob();
        int calls = 0;
        QString handed;
        job->downloadCoverImageWithName(name, project, [&](const QString &path) {
            ++calls;
            handed = path;
        });
        ASSERT_TRUE(waitFor([&] { return calls > 0; }));
        // Gives a second call of the callback time to arrive before the count is checked.
        spin(100);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(handed, row.handedPath ? coverPath : QString());
        // The list is read in each row, which makes one GET; fetching the cover makes the second.
        EXPECT_EQ(storageRequests(QStringLiteral("GET")).size(), row.fetched ? 2 : 1);
        if (row.handedPath) {
            EXPECT_EQ(readAll(coverPath), cloudCover);
        }
    }
}

TEST_F(SyncJobDownload, AFinishedDownloadDropsOnlyTheHistoryOfItsOwnOpenProject)
{
    // Another project is open with an edit to undo: a download of a project
    // that is not open leaves that history alone; a download of the open
    // project drops it, since its steps no longer fit its files.
    struct Row {
        const char *name;
        bool downloadsTheOpenProject;
        bool historyKept;
    };
    for (const Row &row : {Row{"another project", false, true}, Row{"the open project", true, false}}) {
        SCOPED_TRACE(row.name);
        m_service.clear();
        // The row name keeps the two rows' projects apart, so the second row doesn't start from
        // folders the first has used.
        const auto open = makeProject(QString::fromLatin1(row.name).replace(QLatin1Char(' '), QLatin1Char('_')) + QStringLiteral("_open"));
        const auto other = makeProject(QString::fromLatin1(row.name).replace(QLatin1Char(' '), QLatin1Char('_')) + QStringLiteral("_other"));
        OVQuibletManager::defaultManager().setCurrentVideo(open);
        OVUndoManager &undo = OVUndoManager::defaultManager();
        // Registers a step on the open project, using its first orbit; the project must therefore
        // have one, which the clips of makeProject() provide.
        undo.backupOrbit(open->orbits().front(), true);
        undo.manager()->endUndoGrouping();
        // Without a step to undo at this point, the row that expects the history to be dropped
        // would pass without showing anything.
        ASSERT_TRUE(undo.manager()->canUndo());

        const auto downloaded = row.downloadsTheOpenProject ? open : other;
        downloaded->setSyncedVersion(downloaded->modifiedVersion());
        QList<QVariantMap> entries;
        const QHash<QString, QByteArray> files = folderFiles(downloaded->projectPath());
        // The entries are made from the local bytes, so no file differs and no object reply is
        // needed. The history of the open project is dropped even though the download has nothing
        // to transfer.
        for (auto it = files.cbegin(); it != files.cend(); ++it) entries.append(entryFor(it.key(), it.value()));
        replyDataCenter();
        replyCloudList(downloaded->projectID(), CloudFileList::xmlDataWithFilesInfo(entries, downloaded->modifiedVersion()));
        const SyncOutcome outcome = download(*makeJob(), downloaded);
        ASSERT_TRUE(outcome.success) << outcome.error.message().toStdString();
        EXPECT_EQ(undo.manager()->canUndo(), row.historyKept);
        // The undo manager is shared by the whole process, so a history kept in the first row
        // would otherwise carry over into the next row or test.
        undo.clearVideoDataActions();
    }
}
