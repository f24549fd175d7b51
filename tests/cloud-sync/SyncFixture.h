#pragma once
// A signed-in member whose data center and object storage are the scripted
// service, a project folder with a picture clip, a sound and a picture from
// outside the folder, and helpers that run a sync job to its completion and
// read what reached the storage.

#include "tests/cloud-sync/ScriptedClipMedia.h"
#include "tests/member2/MemberFixture.h"

#include "app/cloud/OrvoCloudProjectSync.h"
#include "app/model/document/VideoDataManager.h"

#include <QtCore/QHash>

struct SyncOutcome {
    int completions = 0;
    bool success = false;
    platform::Error error;
    QList<float> progress;

    OrvoCloudProjectSync::Completion completion()
    {
        return [this](bool ok, const platform::Error &e) {
            ++completions;
            success = ok;
            error = e;
        };
    }
};

class SyncFixture : public MemberFixture {
protected:
    static constexpr const char *kUserFolder = "uf";
    static constexpr const char *kBucket = "quibletvideo";

    void SetUp() override;
    // Puts back the plain media services.
    void TearDown() override;

    // Media services for video clips for the rest of the test.
    ScriptedClipMedia &useClipMedia(ScriptedClipMedia::Frames frames);

    enum class FirstClip { Picture, Video };
    // A project "Trip" with a picture clip, a sound file in the folder and
    // an overlay picture from the folder "Außen" beside it, saved. With a
    // first clip Video, the track opens with the video "clip.mov" of the
    // folder whose sound was extracted (its audioFilePath, in the Caches
    // folder); the media services must be ScriptedClipMedia.
    std::shared_ptr<VideoDataManager> makeProject(const QString &name = QStringLiteral("Trip"),
                                                  FirstClip first = FirstClip::Picture);
    std::shared_ptr<OrvoCloudProjectSync> makeJob();
    // A project only in the cloud (cloud status 2) as a cloud project tile
    // makes it: its folder named after the id in a temporary folder, the
    // cloud's version and the cloud item's project name.
    std::shared_ptr<VideoDataManager> makePlaceholder(const QString &projectID, const QString &version,
                                                      const QString &projectName);

    enum class ObjectList { Empty, Unscripted };
    // The data-center replies of an upload (mission 42, credentials, an
    // empty object list unless left to whatever else answers it).
    void replyDataCenter(const QJsonObject &credentials = goodCredentials(), ObjectList objects = ObjectList::Empty);
    static QJsonObject goodCredentials();
    // The stored cloud file list of the project (the object's raw bytes).
    void replyCloudList(const QString &projectID, const QByteArray &xml);
    // A stored object with its bytes.
    void replyObject(const QString &key, const QByteArray &bytes, int status = 200);

    // Runs the job until its completion, then `settleMs` more.
    SyncOutcome upload(OrvoCloudProjectSync &job, const std::shared_ptr<VideoDataManager> &project, int settleMs = 100);
    SyncOutcome download(OrvoCloudProjectSync &job, const std::shared_ptr<VideoDataManager> &project,
                         int settleMs = 100);

    // Storage requests (path below the bucket) of a method.
    QStringList storageRequests(const QString &method);
    QString storagePath(const QString &key) const;
    // The body of the last PUT of a key.
    QByteArray putBody(const QString &key);
    QString listKey(const QString &projectID) const;
    static QString md5Of(const QByteArray &bytes);
    static QByteArray readAll(const QString &path);
    static bool writeAll(const QString &path, const QByteArray &bytes);
    // The folder name -> bytes of every file in a folder.
    static QHash<QString, QByteArray> folderFiles(const QString &folder);

    QString m_root;
    QString m_projects;
    QString m_outside;
};
