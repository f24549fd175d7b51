// Uploads against the scripted service as data center and storage: what is
// sent, in which order and under which keys, the list a tool we did not
// write reads, the mission closed with the project's version, a re-upload
// that sends nothing or one file, and the failures that put no list.

#include "tests/cloud-sync/SyncFixture.h"

#include "app/cloud/CloudFileEntry.h"
#include "app/cloud/CloudFileList.h"
#include "app/cloud/CloudObjectKeys.h"
#include "app/cloud/ProjectCover.h"

#include "tests/support/ExternalTool.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDate>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QImage>

namespace {

// Builds the expected key from the bytes themselves instead of asking the job. The lower-case hex
// MD5 of the content goes into the key, so a changed file gets a new key and never lands on the
// object of its older content. "uf" has to equal the folder name the signed-in member uploads
// under, or no comparison here matches.
QString objectKey(const QString &pid, const QByteArray &bytes, const QString &record)
{
    return CloudObjectKeys::projectFileKey(QStringLiteral("uf"), pid,
                                           QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()),
                                           record);
}

} // namespace

// Adds nothing to the fixture. TEST_F takes the suite's name from the class, so the empty subclass
// groups the upload tests under a name of their own while each test still gets a fresh fixture.
class SyncJobUpload : public SyncFixture {};

TEST_F(SyncJobUpload, ANewProjectSendsEveryFileThenAListToolsRead)
{
    const auto project = makeProject();
    const QString pid = project->projectID();
    const QString folder = project->projectPath();
    replyDataCenter();
    const auto job = makeJob();
    const SyncOutcome outcome = upload(*job, project);
    ASSERT_TRUE(outcome.success) << outcome.error.message().toStdString();
    EXPECT_EQ(outcome.completions, 1);

    // Only on this device: no list is asked for.
    EXPECT_TRUE(storageRequests(QStringLiteral("GET")).isEmpty());
    const QString cover = ProjectCover::coverPath(pid);
    // Every file of the folder (the project file, the sources' parameter
    // files, the picture, the sound), the outside picture and the cover.
    QStringList expected{
        objectKey(pid, readAll(m_outside + QStringLiteral("/shot.png")), QStringLiteral("Außen_shot.png")),
        objectKey(pid, readAll(cover), pid + QStringLiteral("_cover.png")),
    };
    const QHash<QString, QByteArray> inFolder = folderFiles(folder);
    for (auto it = inFolder.cbegin(); it != inFolder.cend(); ++it) expected.append(objectKey(pid, it.value(), it.key()));
    // A fixed count, so that an empty or half-made folder can't make the comparison below pass.
    // With the outside picture and the cover, `expected` now holds 2 + 5 = 7 keys.
    ASSERT_EQ(inFolder.size(), 5);
    QStringList puts = storageRequests(QStringLiteral("PUT"));
    // Seven files and the list make 8 requests. This is an ASSERT because takeLast() below needs a
    // list that isn't empty.
    ASSERT_EQ(puts.size(), expected.size() + 1);
    // The list goes last, once every file is stored.
    EXPECT_EQ(puts.takeLast(), listKey(pid));
    // The files may be sent in any order, so both sides are sorted. The list's key has to be taken
    // off first, as sorting would lose the fact that it came last.
    std::sort(puts.begin(), puts.end());
    QStringList sortedExpected = expected;
    std::sort(sortedExpected.begin(), sortedExpected.end());
    EXPECT_EQ(puts, sortedExpected);

    // The cover: TIFF bytes of the picture clip, both sides at least 240.
    const QByteArray coverBytes = readAll(cover);
    // TIFF data opens with "II*" in little-endian and "MM" in big-endian files; either byte order
    // is accepted.
    EXPECT_TRUE(coverBytes.startsWith("II*") || coverBytes.startsWith("MM")) << coverBytes.left(4).toHex().toStdString();
    const QImage coverImage(cover);
    // The exact size also pins the 2:1 shape: the shorter side sits right on the minimum of 240.
    EXPECT_EQ(coverImage.size(), QSize(480, 240));

    // The list, read by xmllint and by Python's XML reader.
    const QByteArray list = putBody(listKey(pid));
    const QString listPath = m_root + QStringLiteral("/list.xml");
    ASSERT_TRUE(writeAll(listPath, list));
    EXPECT_TRUE(quiblet::test::runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), listPath}).ok());
    // Prints the version on the first line, then one line per File element as path, MD5 and size
    // separated by spaces. The checks below rely on that layout.
    const auto python = quiblet::test::runPython(QStringLiteral(
        "import sys, xml.etree.ElementTree as ET\n"
        "root = ET.parse(sys.argv[1]).getroot()\n"
        "print(root.findtext('version'))\n"
        "for f in root.iter('File'): print(f.findtext('FilePath'), f.findtext('MD5'), f.findtext('FileSize'))\n"),
        {listPath});
    ASSERT_TRUE(python.ok()) << python.err.toStdString();
    const QStringList lines = QString::fromUtf8(python.out).trimmed().split(QLatin1Char('\n'));
    // One version line and 7 file lines make 8. Checked with ASSERT before lines[0] is read.
    ASSERT_EQ(lines.size(), expected.size() + 1);
    EXPECT_EQ(lines[0], project->modifiedVersion());
    // The path is relative to the project folder, and size and digest are those of the 3000 bytes
    // of 's' in the sound file.
    EXPECT_TRUE(lines.contains(QStringLiteral("sound.wav %1 3000").arg(md5Of(QByteArray(3000, 's')))));

    // The mission is closed with the project's version and its cover.
    const QJsonArray closes = requestsTo(QStringLiteral("/dc/missions/42"));
    ASSERT_EQ(closes.size(), 1);
    const QJsonObject info = closes[0].toObject().value("json").toObject();
    EXPECT_EQ(info.value("version").toString(), project->modifiedVersion());
    EXPECT_EQ(info.value("cover_name").toString(), pid + QStringLiteral("_cover.png"));
    EXPECT_EQ(info.value("file_name").toString(), QStringLiteral("CloudSyncData.xml"));
    EXPECT_EQ(info.value("project_name").toString(), QStringLiteral("Trip"));
    EXPECT_EQ(info.value("project_created_at").toString(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    // A finished upload moves the synced version up to the modified one. The test with the
    // vanished file checks the other side: after a failure it stays as it was.
    EXPECT_EQ(project->syncedVersion(), project->modifiedVersion());
    EXPECT_EQ(project->cloudStatus(), 3);

    // One report per file, never beyond 0.9.
    QList<float> reports;
    // The list isn't counted, so the steps are sevenths: 1/7, 2/7 and so on to 6/7 (about 0.857),
    // then 7/7, which is cut to 0.9. The lists are compared exactly, so the division is done in
    // double and narrowed to float afterwards.
    for (qsizetype done = 1; done <= expected.size(); ++done) reports.append(std::min(0.9f, float(double(done) / expected.size())));
    EXPECT_EQ(outcome.progress, reports);
}

TEST_F(SyncJobUpload, AReuploadSendsOnlyWhatChanged)
{
    const auto project = makeProject();
    const QString pid = project->projectID();
    replyDataCenter();
    // This first upload only produces the list that both rows then serve as the stored one.
    ASSERT_TRUE(upload(*makeJob(), project).success);
    // Has to be read before m_service.clear() in the loop drops the recorded requests.
    const QByteArray list = putBody(listKey(pid));

    struct Row {
        const char *name;
        QByteArray newSound; // empty: unchanged
    };
    // The rows share one project and one stored list, so their order matters: the changed sound
    // stays on disk, and "unchanged" would no longer hold after it.
    for (const Row &row : {Row{"unchanged", {}}, Row{"one file changed", QByteArray(10, 'n')}}) {
        SCOPED_TRACE(row.name);
        if (!row.newSound.isEmpty()) {
            ASSERT_TRUE(writeAll(project->projectPath() + QStringLiteral("/sound.wav"), row.newSound));
        }
        m_service.clear();
        replyDataCenter();
        replyCloudList(pid, list);
        const SyncOutcome outcome = upload(*makeJob(), project);
        ASSERT_TRUE(outcome.success) << outcome.error.message().toStdString();
        // With nothing to send, the list isn't put either. After a change the comparison also
        // checks the order: the sound under its new key first, then the list.
        const QStringList expectedPuts = row.newSound.isEmpty()
            ? QStringList{}
            : QStringList{objectKey(pid, row.newSound, QStringLiteral("sound.wav")), listKey(pid)};
        EXPECT_EQ(storageRequests(QStringLiteral("PUT")), expectedPuts);
        // Old objects stay; the mission is closed either way.
        EXPECT_TRUE(storageRequests(QStringLiteral("DELETE")).isEmpty());
        EXPECT_EQ(requestsTo(QStringLiteral("/dc/missions/42")).size(), 1);
        // Binds only the unchanged row, where no file is sent and so no progress may be reported.
        EXPECT_TRUE(outcome.progress.isEmpty() || !row.newSound.isEmpty());
    }
}

TEST_F(SyncJobUpload, FailuresEndOnceWithAnErrorAndPutNoList)
{
    // `script` sets the service's replies and runs once the project exists, since a reply can
    // depend on its id. `prepare` changes the project beforehand and may be empty.
    // `storageTouched` says whether the job gets as far as reading from storage.
    struct Row {
        const char *name;
        std::function<void(const QString &pid)> script;
        std::function<void(VideoDataManager &)> prepare;
        bool storageTouched;
    };
    // Replies are matched in the order they were added, so the refusal in the second row comes
    // before replyDataCenter(), whose own mission reply would otherwise win. The third row sets a
    // synced version because a project without one never asks for the stored list. Its 404 has to
    // end the upload and may not pass for an empty list.
    const Row rows[] = {
        {"a credential field is empty",
         [this](const QString &) {
             QJsonObject credentials = goodCredentials();
             credentials.insert("session_token", "");
             replyDataCenter(credentials);
         },
         {}, false},
        {"the mission is refused",
         [this](const QString &) {
             reply("POST", "/dc/missions", {{"status", 500}, {"message", "no"}});
             replyDataCenter();
         },
         {}, false},
        {"the stored list cannot be fetched",
         [this](const QString &pid) {
             replyDataCenter();
             replyObject(listKey(pid), "<Error><Code>NoSuchKey</Code></Error>", 404);
         },
         [](VideoDataManager &p) { p.setSyncedVersion(QStringLiteral("1")); }, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        m_service.clear();
        // Gives each row a project of its own, for example "the_mission_is_refused".
        const auto project = makeProject(QString::fromLatin1(row.name).replace(QLatin1Char(' '), QLatin1Char('_')));
        if (row.prepare) row.prepare(*project);
        row.script(project->projectID());
        const SyncOutcome outcome = upload(*makeJob(), project);
        EXPECT_EQ(outcome.completions, 1);
        EXPECT_FALSE(outcome.success);
        EXPECT_FALSE(outcome.error.isNull());
        EXPECT_TRUE(storageRequests(QStringLiteral("PUT")).isEmpty());
        EXPECT_EQ(storageRequests(QStringLiteral("GET")).isEmpty(), !row.storageTouched);
        EXPECT_TRUE(requestsTo(QStringLiteral("/dc/missions/42")).isEmpty());
    }
}

TEST_F(SyncJobUpload, AFileThatVanishesBeforeHashingFailsTheUpload)
{
    const auto project = makeProject();
    replyDataCenter();
    const auto job = makeJob();
    SyncOutcome outcome;
    // Started directly, not through upload(), which returns only when the job has ended; this test
    // has to act in between. The completion writes into `outcome`, which therefore has to outlive
    // the job's run.
    job->uploadProject(project, {}, outcome.completion());
    // The local list is made; the file goes before the digests are read.
    ASSERT_TRUE(job->localFiles().contains(project->projectPath() + QStringLiteral("/sound.wav")));
    // No event loop may run between the start and this removal, or the digests could be read while
    // the file still exists.
    ASSERT_TRUE(QFile::remove(project->projectPath() + QStringLiteral("/sound.wav")));
    ASSERT_TRUE(waitFor([&] { return outcome.completions > 0; }));
    // waitFor() stops at the first completion, so the extra time lets a wrong second one arrive
    // before the count is checked.
    spin(100);
    EXPECT_EQ(outcome.completions, 1);
    EXPECT_FALSE(outcome.success);
    EXPECT_EQ(outcome.error.code, OrvoCloudProjectSync::UnreadableFile);
    EXPECT_TRUE(storageRequests(QStringLiteral("PUT")).isEmpty());
    EXPECT_TRUE(requestsTo(QStringLiteral("/dc/missions/42")).isEmpty());
    EXPECT_TRUE(project->syncedVersion().isEmpty());
}

TEST_F(SyncJobUpload, WithoutAUserFolderNameTheQuotaIsAskedOnceThenItFails)
{
    m_server->member()->setCloudInfo({});
    struct Row {
        const char *name;
        QJsonObject quota;
    };
    // Both answers carry code 200, so the failure has to come from the content: no name at all, or
    // one that would climb out of the user's folder.
    const Row rows[] = {{"none given", {{"code", 200}, {"data", QJsonObject{}}}},
                        {"not a plain name", {{"code", 200}, {"data", QJsonObject{{"user_folder_name", "../up"}}}}}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        m_service.clear();
        // Drops what the previous row's answer left behind, so each row sends its own quota
        // request.
        m_server->member()->invalidCloudInfoCache();
        reply("GET", "/dc/user_info", row.quota);
        replyDataCenter();
        const auto project = makeProject(QString::fromLatin1(row.name).replace(QLatin1Char(' '), QLatin1Char('_')));
        const SyncOutcome outcome = upload(*makeJob(), project);
        EXPECT_FALSE(outcome.success);
        EXPECT_FALSE(outcome.error.isNull());
        EXPECT_EQ(requestsTo(QStringLiteral("/dc/user_info")).size(), 1);
        // The folder name is settled before a mission is opened, so a failure here leaves none
        // behind.
        EXPECT_TRUE(requestsTo(QStringLiteral("/dc/missions")).isEmpty());
    }
}

TEST_F(SyncJobUpload, AnExpiredTokenRenewsTheCredentialsAndRetriesOnce)
{
    const QByteArray expired = "<Error><Code>ExpiredToken</Code><Message>The provided token has expired.</Message></Error>";
    struct Row {
        const char *name;
        int expiredReplies;
        bool success;
    };
    const Row rows[] = {{"once", 1, true}, {"again after renewing", 2, false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        m_service.clear();
        // Forces a fresh credentials request in each row. That one and the renewal are the 2
        // counted below.
        m_server->member()->invalidAWSTokenInfo();
        const auto project = makeProject(QString::fromLatin1(row.name).replace(QLatin1Char(' '), QLatin1Char('_')));
        // Marks the project as uploaded before, so that the job starts by fetching the stored
        // list, the request that meets the expired token.
        project->setSyncedVersion(project->modifiedVersion());
        // Answers the first `times` fetches, after which the list added below takes over for the
        // same path. With 1 the second fetch succeeds; with 2 it expires again and the job gives
        // up without a third fetch. Both rows therefore end at 2 fetches and 2 credentials
        // requests.
        m_service.respond({{"method", "GET"},
                           {"path", storagePath(listKey(project->projectID()))},
                           {"status", 400},
                           {"times", row.expiredReplies},
                           {"body", QString::fromLatin1(expired)}});
        replyCloudList(project->projectID(), CloudFileList::xmlDataWithFilesInfo({}, QStringLiteral("1")));
        replyDataCenter();
        const SyncOutcome outcome = upload(*makeJob(), project);
        EXPECT_EQ(outcome.success, row.success);
        EXPECT_EQ(requestsTo(QStringLiteral("/dc/file_access_credentials")).size(), 2);
        EXPECT_EQ(storageRequests(QStringLiteral("GET")).size(), 2);
    }
}
