/*
 * Gives the sync tests a signed-in member, temporary project folders and scripted cloud replies,
 * then runs upload and download jobs and reads back what the service recorded. SetUp has to run
 * first, since the builders and reply helpers use the folders and the service it prepares. A test
 * scripts its replies before it starts a job, because runJob() drives the event loop until the
 * completion arrives. Replies and recorded requests meet through one path form, bucket plus
 * percent-encoded key, which storagePath() builds and storageRequests() undoes.
 */
#include "tests/cloud-sync/SyncFixture.h"

#include "app/cloud/CloudObjectKeys.h"
#include "app/model/sources/OVImageSource.h"
#include "app/model/sources/OVVideoSource.h"

#include "platform/foundation/UserDefaults.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QUrl>
#include <QtGui/QImage>

void SyncFixture::SetUp()
{
    MemberFixture::SetUp();
    // A fatal failure in the base SetUp returns from that function alone, so without this check
    // the lines below would go on with a half-built fixture.
    if (HasFatalFailure()) return;
    m_root = m_folders->path();
    qputenv("XDG_DATA_HOME", (m_root + QStringLiteral("/data")).toUtf8());
    // Has to stay the "Quiblet" folder below the XDG_DATA_HOME just set: the download tests expect
    // a finished project to land here.
    m_projects = m_root + QStringLiteral("/data/Quiblet");
    // The non-ASCII name carries into the record path of the outside picture, "Außen_shot.png", so
    // keys with percent-encoded characters are exercised too.
    m_outside = m_root + QStringLiteral("/Außen");
    QDir().mkpath(m_projects);
    QDir().mkpath(m_outside);
    // The scripted service is the storage too.
    auto &defaults = platform::UserDefaults::standard();
    defaults.setObject(QStringLiteral("cloudStorageEndpoint"), m_service.baseUrl());
    // Path style puts the bucket into the request path, "/quibletvideo/<key>", which is the form
    // storagePath() and storageRequests() count on.
    defaults.setObject(QStringLiteral("cloudStoragePathStyle"), true);
    signIn(*m_server);
    m_server->member()->setCloudInfo({{QStringLiteral("user_folder_name"), QLatin1String(kUserFolder)}});
}

void SyncFixture::TearDown()
{
    MemberFixture::TearDown();
    SourceMediaServices::setShared(nullptr);
}

ScriptedClipMedia &SyncFixture::useClipMedia(ScriptedClipMedia::Frames frames)
{
    auto media = std::make_unique<ScriptedClipMedia>(frames);
    // Taken before the move, which leaves media null. The caller gets a borrowed reference;
    // ownership goes to setShared().
    ScriptedClipMedia &held = *media;
    SourceMediaServices::setShared(std::move(media));
    return held;
}

std::shared_ptr<VideoDataManager> SyncFixture::makeProject(const QString &name, FirstClip first)
{
    const QString folder = m_projects + QLatin1Char('/') + name;
    QDir().mkpath(folder);
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    // EXPECT is used throughout because the ASSERT macros return without a value and so don't
    // compile in a function that returns one.
    EXPECT_TRUE(picture.save(folder + QStringLiteral("/pic.png")));
    // Lies in the folder but is never added as a source, so a sync has to find it by looking at
    // the folder, not at the source list.
    EXPECT_TRUE(writeAll(folder + QStringLiteral("/sound.wav"), QByteArray(3000, 's')));
    QImage shot(16, 16, QImage::Format_RGB32);
    shot.fill(Qt::yellow);
    EXPECT_TRUE(shot.save(m_outside + QStringLiteral("/shot.png")));

    auto project = std::make_shared<VideoDataManager>(folder);
    // Runs before the picture is added, which is what makes the video the opening clip.
    if (first == FirstClip::Video) {
        EXPECT_TRUE(writeAll(folder + QStringLiteral("/clip.mov"), QByteArray("not really a movie ").repeated(300)));
        auto video = OVVideoSource::initWithFilePath(folder + QStringLiteral("/clip.mov"));
        EXPECT_TRUE(QFileInfo::exists(video->audioFilePath()));
        project->addSource(video);
    }
    // The picture is made a track clip explicitly; the outside picture below keeps its default
    // type and serves as the overlay.
    auto clip = OVImageSource::initWithFilePath(folder + QStringLiteral("/pic.png"));
    clip->setImageType(OVImageSource::ImageTrack);
    project->addSource(clip);
    auto overlay = OVImageSource::initWithFilePath(m_outside + QStringLiteral("/shot.png"));
    project->addSource(overlay);
    project->setNeedSave(true);
    EXPECT_TRUE(project->save());
    return project;
}

std::shared_ptr<OrvoCloudProjectSync> SyncFixture::makeJob()
{
    auto job = std::make_shared<OrvoCloudProjectSync>();
    job->setMember(m_server->member());
    return job;
}

std::shared_ptr<VideoDataManager> SyncFixture::makePlaceholder(const QString &projectID, const QString &version,
                                                              const QString &projectName)
{
    auto placeholder = std::make_shared<VideoDataManager>(m_root + QStringLiteral("/tmp/") + projectID);
    placeholder->setProjectID(projectID);
    // An empty modified version beside a filled synced version is what marks a project as being
    // only in the cloud.
    placeholder->setModifiedVersion({});
    placeholder->setSyncedVersion(version);
    placeholder->setCloudInfo({{QStringLiteral("project_name"), projectName}});
    return placeholder;
}

QJsonObject SyncFixture::goodCredentials()
{
    return {{"access_key_id", "AKID"}, {"secret_access_key", "SECRET"}, {"session_token", "TOKEN"}};
}

void SyncFixture::replyDataCenter(const QJsonObject &credentials, ObjectList objects)
{
    reply("GET", "/dc/file_access_credentials", {{"status", 200}, {"data", QJsonObject{{"credentials", credentials}}}});
    // The id handed out here is part of the path of the closing PUT below and of the path the
    // cover test looks up, so the three change together.
    reply("POST", "/dc/missions", {{"status", 201}, {"data", QJsonObject{{"mission_id", 42}}}});
    reply("PUT", "/dc/missions/42", {{"status", 200}, {"message", "ok"}});
    if (objects == ObjectList::Empty)
        reply("GET", "/dc/app_files/object_list", {{"status", 200}, {"data", QJsonObject{{"list", QJsonArray{}}}}});
}

void SyncFixture::replyCloudList(const QString &projectID, const QByteArray &xml)
{
    replyObject(listKey(projectID), xml);
}

void SyncFixture::replyObject(const QString &key, const QByteArray &bytes, int status)
{
    // The body travels as base64 because a JSON string can't hold arbitrary bytes such as those of
    // a PNG.
    m_service.respond({{"method", "GET"},
                       {"path", storagePath(key)},
                       {"status", status},
                       {"body_b64", QString::fromLatin1(bytes.toBase64())}});
}

SyncOutcome runJob(const std::function<void(OrvoCloudProjectSync::Progress, OrvoCloudProjectSync::Completion)> &start,
                   int settleMs)
{
    SyncOutcome outcome;
    // Both callbacks write into the local outcome, so they are meant for the time until this
    // function returns.
    start([&outcome](float value) { outcome.progress.append(value); },
          outcome.completion());
    // On a timeout the outcome comes back with completions 0 and success false, so a caller's own
    // check of success fails as well.
    EXPECT_TRUE(MemberFixture::waitFor([&] { return outcome.completions > 0; }, 30000));
    // Running on after the first completion lets a second one raise the count, which is how tests
    // can expect exactly 1.
    MemberFixture::spin(settleMs);
    return outcome;
}

SyncOutcome SyncFixture::upload(OrvoCloudProjectSync &job, const std::shared_ptr<VideoDataManager> &project,
                                int settleMs)
{
    return runJob([&](auto progress, auto done) { job.uploadProject(project, progress, done); }, settleMs);
}

SyncOutcome SyncFixture::download(OrvoCloudProjectSync &job, const std::shared_ptr<VideoDataManager> &project,
                                  int settleMs)
{
    return runJob([&](auto progress, auto done) { job.downloadProject(project, progress, done); }, settleMs);
}

QString SyncFixture::storagePath(const QString &key) const
{
    // The slash is exempt from encoding so that the key keeps its folders: "uf/p/Außen.png"
    // becomes "/quibletvideo/uf/p/Au%C3%9Fen.png".
    return QStringLiteral("/%1/").arg(QLatin1String(kBucket)) + QString::fromLatin1(QUrl::toPercentEncoding(key, "/"));
}

QStringList SyncFixture::storageRequests(const QString &method)
{
    const QString prefix = QStringLiteral("/%1/").arg(QLatin1String(kBucket));
    QStringList paths;
    for (const QJsonValue &value : m_service.requests()) {
        const QJsonObject record = value.toObject();
        const QString path = record.value("path").toString();
        // Data-center requests are recorded by the same service, so the bucket prefix tells
        // storage traffic apart. The rest of the path is decoded to compare directly with
        // listKey() and other plain keys; repeated requests stay in the list.
        if (record.value("method").toString() == method && path.startsWith(prefix))
            paths.append(QUrl::fromPercentEncoding(path.mid(prefix.size()).toLatin1()));
    }
    return paths;
}

QByteArray SyncFixture::putBody(const QString &key)
{
    QByteArray body;
    for (const QJsonValue &value : m_service.requests()) {
        const QJsonObject record = value.toObject();
        // There is no early exit, so a later PUT of the key replaces an earlier one. The result is
        // empty if the key was never sent.
        if (record.value("method").toString() == QLatin1String("PUT") && record.value("path").toString() == storagePath(key))
            body = quiblet::test::recordBody(record);
    }
    return body;
}

QString SyncFixture::listKey(const QString &projectID) const
{
    return CloudObjectKeys::cloudFileListKey(QLatin1String(kUserFolder), projectID);
}

QString SyncFixture::md5Of(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

QByteArray SyncFixture::readAll(const QString &path)
{
    QFile file(path);
    // A missing file and an empty one both give an empty array; a test that must tell them apart
    // has to check existence too.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool SyncFixture::writeAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // WriteOnly truncates an existing file, and comparing the count with the size turns a short
    // write into a failure.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QHash<QString, QByteArray> SyncFixture::folderFiles(const QString &folder)
{
    QHash<QString, QByteArray> files;
    // Subfolders aren't entered. Hidden files are included, so a dot file left behind by a job
    // shows up in a before-and-after comparison.
    QDirIterator it(folder, QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QFileInfo(path).fileName(), readAll(path));
    }
    return files;
}
