// The life of a job as the views start it: refused while the project is
// busy, the project's state set and undone around it, one completion when
// the data center is down, and a cancel in the middle of the transfers that
// answers at once and lets no later request out.

#include "tests/cloud-sync/SyncFixture.h"

#include "app/cloud/CloudProjectSyncStarter.h"
#include "app/model/editor/GeneralModel.h"

#include "platform/foundation/UserDefaults.h"

#include <QtCore/QElapsedTimer>

#include <algorithm>

namespace {

bool isBusy(const VideoDataManager *project)
{
    const auto &busy = GeneralModel::shared().processProjectAry();
    return std::find(busy.cbegin(), busy.cend(), project) != busy.cend();
}

} // namespace

class SyncJobLifecycle : public SyncFixture {};

TEST_F(SyncJobLifecycle, TheStarterSetsTheProjectBusyAndUndoesItAtTheEnd)
{
    const auto project = makeProject();
    replyDataCenter();
    SyncOutcome outcome;
    bool busyWhileRunning = false;
    const auto job = makeJob();
    ASSERT_TRUE(CloudProjectSyncStarter::startUpload(
        project,
        outcome.completion(),
        job));
    busyWhileRunning = project->syncStatus() == 1 && project->syncModel() == job && isBusy(project.get());
    EXPECT_TRUE(busyWhileRunning);
    // A second job is refused while the first runs.
    EXPECT_FALSE(CloudProjectSyncStarter::startDownload(project, {}));
    EXPECT_EQ(project->syncModel(), job);
    ASSERT_TRUE(waitFor([&] { return outcome.completions > 0; }));
    EXPECT_TRUE(outcome.success) << outcome.error.message().toStdString();
    EXPECT_EQ(project->syncStatus(), 0);
    EXPECT_EQ(project->syncModel(), nullptr);
    EXPECT_FALSE(isBusy(project.get()));
    EXPECT_FLOAT_EQ(project->progress(), 0.9f);
}

TEST_F(SyncJobLifecycle, AServiceThatIsDownEndsTheJobQuickly)
{
    // Nothing listens on the discard port of this machine.
    const QString down = QStringLiteral("http://127.0.0.1:9");
    struct Row {
        const char *name;
        std::function<void()> breakIt;
    };
    // The storage first: the data center is needed until it is its turn.
    const Row rows[] = {
        {"storage",
         [&] {
             replyDataCenter();
             platform::UserDefaults::standard().setObject(QStringLiteral("cloudStorageEndpoint"), down);
         }},
        {"data center",
         [&] {
             MemberSettings settings = m_server->settings();
             settings.dataCenterHost = down + QStringLiteral("/dc");
             m_server->setSettings(settings);
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        row.breakIt();
        const auto project = makeProject(QString::fromLatin1(row.name).replace(QLatin1Char(' '), QLatin1Char('_')));
        SyncOutcome outcome;
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(CloudProjectSyncStarter::startUpload(
            project,
            outcome.completion(),
            makeJob()));
        ASSERT_TRUE(waitFor([&] { return outcome.completions > 0; }, 15000));
        EXPECT_LT(clock.elapsed(), 15000);
        spin(200);
        EXPECT_EQ(outcome.completions, 1);
        EXPECT_FALSE(outcome.success);
        EXPECT_FALSE(outcome.error.isNull());
        EXPECT_EQ(project->syncStatus(), 0);
        EXPECT_FALSE(isBusy(project.get()));
    }
}

TEST_F(SyncJobLifecycle, CancelInTheMiddleOfTheQueueAnswersAtOnceAndStopsEverything)
{
    const auto project = makeProject();
    replyDataCenter();
    m_service.respond({{"method", "PUT"}, {"delay", 1.5}});
    const auto job = makeJob();
    SyncOutcome outcome;
    job->uploadProject(project, [&outcome](float value) { outcome.progress.append(value); },
                       outcome.completion());
    // Every transfer the queue runs at once has reached the storage.
    ASSERT_TRUE(waitFor([&] { return storageRequests(QStringLiteral("PUT")).size() == 3; }));
    job->cancelSync();
    EXPECT_EQ(outcome.completions, 1);
    EXPECT_FALSE(outcome.success);
    EXPECT_TRUE(outcome.error.isNull());
    EXPECT_TRUE(job->isCancel());
    const qsizetype requestsAtCancel = m_service.requests().size();
    // Long enough for the delayed replies and anything the job would do next.
    spin(3000);
    EXPECT_EQ(m_service.requests().size(), requestsAtCancel);
    EXPECT_EQ(outcome.completions, 1);
    EXPECT_TRUE(outcome.progress.isEmpty());
    EXPECT_TRUE(requestsTo(QStringLiteral("/dc/missions/42")).isEmpty());
    // Cancelling again changes nothing.
    job->cancelSync();
    EXPECT_EQ(outcome.completions, 1);
}
