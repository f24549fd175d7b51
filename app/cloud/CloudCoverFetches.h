#pragma once
// Cover downloads of the cloud projects shown: one sync job per project and
// cover name per listing of the cloud items. The first ask starts the job;
// later asks in the same listing wait for its answer, or get it at the next
// main-queue turn when it came already. A new listing (the browser fetched
// the cloud items again) forgets the answers, so covers are asked again;
// the job itself fetches nothing when the local cover has the listed MD5.
// The jobs are kept here until the next listing. Main thread.

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class OrvoCloudProjectSync;
class OVMember;
class QObject;
class VideoDataManager;

class CloudCoverFetches {
public:
    static CloudCoverFetches &shared();

    // The cover path, or null when there is none.
    using Handler = std::function<void(const QString &coverPath)>;

    // With the storage of `member`. Nothing is called once `context` is gone.
    void fetch(const QString &coverName, const std::shared_ptr<VideoDataManager> &project,
               const std::shared_ptr<OVMember> &member, QObject *context, Handler handler);
    // The cloud items were listed again.
    void newListing();

private:
    struct Fetch {
        std::shared_ptr<OrvoCloudProjectSync> job;
        bool answered = false;
        QString coverPath;
        std::vector<std::pair<QPointer<QObject>, Handler>> waiting;
    };
    void answer(const std::pair<QString, QString> &key, std::shared_ptr<OrvoCloudProjectSync> job,
                const QString &coverPath);

    std::map<std::pair<QString, QString>, Fetch> m_fetches;
};
