#include "app/cloud/CloudCoverFetches.h"

#include "app/cloud/OrvoCloudProjectSync.h"
#include "app/model/document/VideoDataManager.h"

#include "platform/foundation/Dispatch.h"

#include <QtCore/QTimer>

CloudCoverFetches &CloudCoverFetches::shared()
{
    static CloudCoverFetches fetches;
    return fetches;
}

void CloudCoverFetches::fetch(const QString &coverName, const std::shared_ptr<VideoDataManager> &project,
                              const std::shared_ptr<OVMember> &member, QObject *context, Handler handler)
{
    if (!project) return;
    const std::pair<QString, QString> key{project->projectID(), coverName};
    Fetch &entry = m_fetches[key];
    if (entry.answered) {
        platform::dispatchMain(context, [handler = std::move(handler), path = entry.coverPath] { handler(path); });
        return;
    }
    entry.waiting.emplace_back(context, std::move(handler));
    if (entry.job) return;
    entry.job = std::make_shared<OrvoCloudProjectSync>();
    entry.job->setMember(member);
    const std::weak_ptr<OrvoCloudProjectSync> weakJob = entry.job;
    entry.job->downloadCoverImageWithName(coverName, project, [this, key, weakJob](const QString &coverPath) {
        answer(key, weakJob.lock(), coverPath);
    });
}

void CloudCoverFetches::answer(const std::pair<QString, QString> &key, std::shared_ptr<OrvoCloudProjectSync> job,
                               const QString &coverPath)
{
    const auto found = m_fetches.find(key);
    // An answer of a job from an earlier listing has no one left to tell.
    if (found == m_fetches.end() || found->second.job != job) return;
    Fetch &entry = found->second;
    entry.answered = true;
    entry.coverPath = coverPath;
    const auto waiting = std::exchange(entry.waiting, {});
    for (const auto &[context, handler] : waiting)
        if (context) handler(coverPath);
}

void CloudCoverFetches::newListing()
{
    // A job may be the caller (a handler asking for a new listing): the
    // jobs of the listing left end after this turn of the main queue.
    auto left = std::make_shared<std::map<std::pair<QString, QString>, Fetch>>(std::exchange(m_fetches, {}));
    QTimer::singleShot(0, [left] {});
}
