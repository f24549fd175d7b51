// The sync job on a real S3-compatible storage (s3rver) behind the checking
// proxy, with the scripted service as data center and its object list read
// from the bucket two keys a page: a round trip of a project with a picture
// clip, a sound, a picture from outside its folder and a name beyond ASCII;
// one that opens with a video clip whose sound was extracted, compared with
// cmp; re-uploads that send nothing or one file; a forgotten cloud state
// that sends only the list, the objects being listed; and a hostile list
// stored in the bucket that a download refuses, writing nothing; a forged
// project file whose sources name a key file outside the folder, which the
// download re-points so that the next upload never sends it. Every
// request's signature, token and Content-MD5 are checked.

#include "tests/cloud-sync/SyncJobStorage.h"

#include "app/cloud/CloudFileEntry.h"
#include "app/cloud/CloudFileList.h"
#include "app/cloud/CloudObjectKeys.h"
#include "app/cloud/ProjectCover.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/OVVideoSource.h"

#include "platform/foundation/PropertyList.h"
#include "platform/net/S3Client.h"

#include "tests/support/ExternalTool.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QImage>

TEST_F(SyncJobStorage, ARoundTripKeepsEveryFileAndSendsOnlyWhatChanged)
{
    const QString name = QStringLiteral("Reise über Berge");
    const auto project = makeProject(name);
    const QString pid = project->projectID();
    const QString folder = project->projectPath();
    replyStorageCredentials();
    const SyncOutcome first = upload(*makeJob(), project);
    ASSERT_TRUE(first.success) << first.error.message().toStdString();
    EXPECT_TRUE(m_proxy->problems().isEmpty()) << m_proxy->problems().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(storedKeys().last(), listKey(pid));

    // The stored list reads in xmllint and names every local file.
    const QByteArray list = storedObject(listKey(pid));
    const QString listPath = m_root + QStringLiteral("/stored.xml");
    ASSERT_TRUE(writeAll(listPath, list));
    EXPECT_TRUE(quiblet::test::runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), listPath}).ok());
    EXPECT_EQ(CloudFileList::filesInfoWithXMLData(list).size(), storedKeys().size() - 1);

    struct Row {
        const char *name;
        QByteArray newSound; // empty: unchanged
    };
    for (const Row &row : {Row{"unchanged", {}}, Row{"the sound changed", QByteArray(5000, 'c')}}) {
        SCOPED_TRACE(row.name);
        if (!row.newSound.isEmpty()) {
            ASSERT_TRUE(writeAll(folder + QStringLiteral("/sound.wav"), row.newSound));
        }
        m_proxy->service().clear();
        const SyncOutcome again = upload(*makeJob(), project);
        ASSERT_TRUE(again.success) << again.error.message().toStdString();
        const QStringList expected = row.newSound.isEmpty()
            ? QStringList{}
            : QStringList{CloudObjectKeys::projectFileKey(QLatin1String(kUserFolder), pid, md5Of(row.newSound),
                                                          QStringLiteral("sound.wav")),
                          listKey(pid)};
        EXPECT_EQ(storedKeys(), expected);
    }
    // The old sound stays stored under its own key.
    EXPECT_EQ(storedObject(CloudObjectKeys::projectFileKey(QLatin1String(kUserFolder), pid, md5Of(QByteArray(3000, 's')),
                                                           QStringLiteral("sound.wav"))),
              QByteArray(3000, 's'));

    // Delete the project, then bring it back as a project only in the cloud.
    const QHash<QString, QByteArray> before = folderFiles(folder);
    const QString version = project->modifiedVersion();
    ASSERT_TRUE(QDir(folder).removeRecursively());
    const auto placeholder = makePlaceholder(pid, version, name);
    const SyncOutcome back = download(*makeJob(), placeholder);
    ASSERT_TRUE(back.success) << back.error.message().toStdString();
    EXPECT_TRUE(m_proxy->problems().isEmpty()) << m_proxy->problems().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(placeholder->projectPath(), folder);
    const QHash<QString, QByteArray> after = folderFiles(folder);
    for (const QString &file : {QStringLiteral("pic.png"), QStringLiteral("sound.wav")})
        EXPECT_EQ(after.value(file), before.value(file)) << file.toStdString();
    EXPECT_EQ(after.value(QStringLiteral("Außen_shot.png")), readAll(m_outside + QStringLiteral("/shot.png")));
    for (const auto &source : placeholder->allSources())
        EXPECT_TRUE(source->filePath().startsWith(folder + QLatin1Char('/'))) << source->filePath().toStdString();
    EXPECT_EQ(placeholder->modifiedVersion(), version);
}

TEST_F(SyncJobStorage, AVideoClipWithItsSoundComesBackByteForByte)
{
    useClipMedia(ScriptedClipMedia::Frames::AtOnce);
    const QString name = QStringLiteral("Clip über Berge");
    const auto project = makeProject(name, FirstClip::Video);
    const QString pid = project->projectID();
    const QString folder = project->projectPath();
    const auto *video = qobject_cast<const OVVideoSource *>(project->videoMaterialAry().front().get());
    ASSERT_NE(video, nullptr);
    const QString sound = video->audioFilePath();
    const QString soundRecord = QStringLiteral("AudioCompose_") + QFileInfo(sound).fileName();
    replyStorageCredentials();
    const SyncOutcome first = upload(*makeJob(), project);
    ASSERT_TRUE(first.success) << first.error.message().toStdString();
    EXPECT_TRUE(m_proxy->problems().isEmpty()) << m_proxy->problems().join(QLatin1Char('\n')).toStdString();
    const QStringList stored = storedKeys();
    const QString cover = ProjectCover::coverPath(pid);
    for (const QString &key :
         {CloudObjectKeys::projectFileKey(QLatin1String(kUserFolder), pid, md5Of(ScriptedClipMedia::sound()), soundRecord),
          CloudObjectKeys::projectFileKey(QLatin1String(kUserFolder), pid, md5Of(readAll(cover)), QFileInfo(cover).fileName()),
          listKey(pid)})
        EXPECT_TRUE(stored.contains(key)) << key.toStdString();
    // The cover is the clip's first frame, awaited before the compare.
    EXPECT_EQ(QImage(cover).convertToFormat(QImage::Format_RGB32), ScriptedClipMedia::frame());
    const QString listPath = m_root + QStringLiteral("/stored.xml");
    ASSERT_TRUE(writeAll(listPath, storedObject(listKey(pid))));
    EXPECT_TRUE(quiblet::test::runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), listPath}).ok());

    // The cloud state forgotten (only on this device again): every file is
    // to be sent, but the object list, page after page, names them all, so
    // only the list goes again.
    project->setSyncedVersion({});
    m_proxy->service().clear();
    m_service.clear();
    replyStorageCredentials();
    const SyncOutcome again = upload(*makeJob(), project);
    ASSERT_TRUE(again.success) << again.error.message().toStdString();
    EXPECT_EQ(storedKeys(), QStringList{listKey(pid)});
    EXPECT_EQ(requestsTo(QStringLiteral("/dc/app_files/object_list")).size(), (stored.size() + 1) / 2);

    // Delete the project and its extracted sound, then bring it back as a
    // project only in the cloud. The media come back as they were (the
    // project file is saved again with its sources pointing inside).
    const QString kept = m_root + QStringLiteral("/kept");
    ASSERT_TRUE(QDir().mkpath(kept));
    for (const QString &file : {QStringLiteral("clip.mov"), QStringLiteral("pic.png"), QStringLiteral("sound.wav")})
        ASSERT_TRUE(QFile::copy(folder + QLatin1Char('/') + file, kept + QLatin1Char('/') + file));
    ASSERT_TRUE(QFile::copy(sound, kept + QLatin1Char('/') + soundRecord));
    ASSERT_TRUE(QFile::copy(m_outside + QStringLiteral("/shot.png"), kept + QStringLiteral("/Außen_shot.png")));
    const QString version = project->modifiedVersion();
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(QFile::remove(sound));
    const auto placeholder = makePlaceholder(pid, version, name);
    const SyncOutcome back = download(*makeJob(), placeholder);
    ASSERT_TRUE(back.success) << back.error.message().toStdString();
    EXPECT_TRUE(m_proxy->problems().isEmpty()) << m_proxy->problems().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(placeholder->projectPath(), folder);
    EXPECT_EQ(placeholder->modifiedVersion(), version);
    for (const QString &file : QDir(kept).entryList(QDir::Files)) {
        const auto same = quiblet::test::runTool(QStringLiteral("cmp"), {kept + QLatin1Char('/') + file, folder + QLatin1Char('/') + file});
        EXPECT_TRUE(same.ok()) << file.toStdString() << ": " << same.out.toStdString() << same.err.toStdString();
    }
    ASSERT_FALSE(placeholder->allSources().empty());
    for (const auto &source : placeholder->allSources())
        EXPECT_TRUE(source->filePath().startsWith(folder + QLatin1Char('/'))) << source->filePath().toStdString();
}

TEST_F(SyncJobStorage, AHostileListInTheBucketWritesNothing)
{
    const QByteArray bytes = "planted";
    for (const char *hostile : {"../x", "a/b", ".."}) {
        SCOPED_TRACE(hostile);
        const auto project = makeProject(QStringLiteral("Hostile %1").arg(QString::fromLatin1(hostile).size()));
        project->setSyncedVersion(project->modifiedVersion());
        const QString pid = project->projectID();
        const QList<QVariantMap> entries{CloudFileEntry::entry(QStringLiteral("quiblet.plist"), md5Of(bytes), bytes.size()),
                                         CloudFileEntry::entry(QString::fromLatin1(hostile), md5Of(bytes), bytes.size())};
        const QString listFile = m_root + QStringLiteral("/hostile.xml");
        const QByteArray list = CloudFileList::xmlDataWithFilesInfo(entries, QStringLiteral("1"));
        ASSERT_TRUE(writeAll(listFile, list));
        ASSERT_TRUE(platform::net::S3Client::isSuccess(m_client->putFile(listKey(pid), listFile, md5Of(list))));
        const QHash<QString, QByteArray> before = folderFiles(project->projectPath());
        m_service.clear();
        replyStorageCredentials();
        const SyncOutcome outcome = download(*makeJob(), project);
        EXPECT_FALSE(outcome.success);
        EXPECT_FALSE(outcome.error.isNull());
        EXPECT_EQ(folderFiles(project->projectPath()), before);
        EXPECT_FALSE(QFileInfo::exists(m_projects + QStringLiteral("/x")));
        EXPECT_FALSE(QFileInfo::exists(m_root + QStringLiteral("/data/x")));
    }
}

TEST_F(SyncJobStorage, AHostileProjectFileCannotSendFilesFromOutsideItsFolder)
{
    // A key file under the home folder that a forged project file names,
    // absolutely and relatively, as a picture, a clip's sound and a library
    // entry.
    useClipMedia(ScriptedClipMedia::Frames::AtOnce);
    const QString secretPath = m_root + QStringLiteral("/home/.ssh/id_ed25519");
    const QByteArray secret = "-----BEGIN OPENSSH PRIVATE KEY----- not for the cloud";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(secretPath).absolutePath()));
    ASSERT_TRUE(writeAll(secretPath, secret));

    const QString name = QStringLiteral("Forged");
    const auto project = makeProject(name);
    const QString pid = project->projectID();
    const QString folder = project->projectPath();
    replyStorageCredentials();
    ASSERT_TRUE(upload(*makeJob(), project).success);

    // The project file in the cloud is replaced by a forged one.
    QVariantMap forged = platform::PropertyList::readFile(folder + QStringLiteral("/quiblet.plist")).toMap();
    QVariantList sources = forged.value(QStringLiteral("sources")).toList();
    ASSERT_GE(sources.size(), 2);
    const QStringList hostilePaths{secretPath, QStringLiteral("../../home/.ssh/id_ed25519")};
    for (int i = 0; i < 2; ++i) {
        QVariantMap record = sources[i].toMap();
        record.insert(QStringLiteral("filePath"), hostilePaths[i]);
        sources[i] = record;
    }
    QVariantMap video = sources[0].toMap();
    video.insert(QStringLiteral("type"), 1);
    video.insert(QStringLiteral("filePath"), folder + QStringLiteral("/pic.png"));
    video.insert(QStringLiteral("audioFilePath"), secretPath);
    sources.append(video);
    forged.insert(QStringLiteral("sources"), sources);
    forged.insert(QStringLiteral("sourcesLibrary"), QVariantList{QVariantMap{{QStringLiteral("filePath"), secretPath}}});
    const QString forgedFile = m_root + QStringLiteral("/forged.plist");
    ASSERT_TRUE(platform::PropertyList::writeFile(forgedFile, forged));
    const QByteArray forgedBytes = readAll(forgedFile);
    ASSERT_TRUE(platform::net::S3Client::isSuccess(
        m_client->putFile(CloudObjectKeys::projectFileKey(QLatin1String(kUserFolder), pid, md5Of(forgedBytes), QStringLiteral("quiblet.plist")),
                          forgedFile, md5Of(forgedBytes))));
    QList<QVariantMap> entries = CloudFileList::filesInfoWithXMLData(storedObject(listKey(pid)));
    for (QVariantMap &entry : entries) {
        if (CloudFileEntry::filePath(entry) == QLatin1String("quiblet.plist"))
            entry = CloudFileEntry::entry(QStringLiteral("quiblet.plist"), md5Of(forgedBytes), forgedBytes.size());
    }
    const QByteArray list = CloudFileList::xmlDataWithFilesInfo(entries, project->modifiedVersion());
    const QString listFile = m_root + QStringLiteral("/forged.xml");
    ASSERT_TRUE(writeAll(listFile, list));
    ASSERT_TRUE(platform::net::S3Client::isSuccess(m_client->putFile(listKey(pid), listFile, md5Of(list))));

    // Brought back as a project only in the cloud, everything it names lies
    // inside its folder, in memory and in its file as Python reads it.
    const QString version = project->modifiedVersion();
    ASSERT_TRUE(QDir(folder).removeRecursively());
    const auto placeholder = makePlaceholder(pid, version, name);
    m_service.clear();
    replyStorageCredentials();
    const SyncOutcome back = download(*makeJob(), placeholder);
    ASSERT_TRUE(back.success) << back.error.message().toStdString();
    ASSERT_EQ(placeholder->projectPath(), folder);
    for (const auto &source : placeholder->allSources()) {
        EXPECT_TRUE(source->filePath().isEmpty() || source->filePath().startsWith(folder + QLatin1Char('/')))
            << source->filePath().toStdString();
        if (const auto *clip = qobject_cast<const OVVideoSource *>(source.get())) {
            EXPECT_FALSE(clip->audioFilePath().contains(QStringLiteral(".ssh"))) << clip->audioFilePath().toStdString();
        }
    }
    const auto paths = quiblet::test::runPython(
        QStringLiteral("import plistlib, sys\n"
                       "p = plistlib.load(open(sys.argv[1], 'rb'))\n"
                       "for r in p.get('sources', []) + p.get('sourcesLibrary', []):\n"
                       "    for k in ('filePath', 'audioFilePath'):\n"
                       "        if k in r: print(r[k])\n"),
        {folder + QStringLiteral("/quiblet.plist")});
    ASSERT_TRUE(paths.ok()) << paths.err.toStdString();
    for (const QByteArray &line : paths.out.split('\n')) {
        if (line.isEmpty()) continue;
        EXPECT_FALSE(line.contains(".ssh")) << line.toStdString();
    }

    // The next upload sends nothing of the key file.
    m_proxy->service().clear();
    m_service.clear();
    replyStorageCredentials();
    const SyncOutcome again = upload(*makeJob(), placeholder);
    ASSERT_TRUE(again.success) << again.error.message().toStdString();
    for (const QString &key : storedKeys()) {
        EXPECT_FALSE(key.contains(md5Of(secret))) << key.toStdString();
        EXPECT_NE(storedObject(key), secret) << key.toStdString();
    }
    EXPECT_EQ(readAll(secretPath), secret);
}
