// Which local projects the cloud holds: the rule as a table, the main
// window's fetch of the member's cloud items from the scripted service, and
// the cloud entry of a signed-in member.

#include "tests/member2/MemberFixture.h"

#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/shell/mainwindow/CloudVersionSync.h"
#include "app/shell/mainwindow/MainWindowController.h"
#include "app/sound/NullSoundOutput.h"
#include "app/sound/SoundEngine.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/AlertAnswers.h"

#include <QtCore/QDir>
#include <QtTest/QTest>

using shell::window::applyCloudVersions;
using shell::window::cloudVersionText;

TEST(CloudVersionSync, OnlyWholeVersionsOfThisBucketPlatformAndProjectAreTaken)
{
    // Each value stands beside the text it must be read as, with nullptr for one that must be
    // refused. A double passes if it is whole, so 1700000125.0 gives "1700000125" and 2.5 nothing.
    // 18446744073709551615 is the largest unsigned 64-bit number, which neither a signed integer
    // nor a double could carry without loss.
    const std::pair<QVariant, const char *> versions[] = {
        {QVariant(1700000123), "1700000123"}, {QVariant(QStringLiteral("1700000124")), "1700000124"},
        {QVariant(1700000125.0), "1700000125"}, {QVariant(QStringLiteral("18446744073709551615")), "18446744073709551615"},
        {QVariant(-3), nullptr}, {QVariant(QStringLiteral("-3")), nullptr}, {QVariant(2.5), nullptr},
        {QVariant(QStringLiteral("12abc")), nullptr}, {QVariant(), nullptr}, {QVariant(QStringLiteral("")), nullptr}};
    for (const auto &[version, text] : versions) {
        const auto read = cloudVersionText(version);
        if (text) {
            // Comparing with an optional makes an unexpected refusal a failed check, where reading
            // its value would not be allowed.
            EXPECT_EQ(read, std::optional<QString>(QString::fromLatin1(text))) << version.toString().toStdString();
        } else {
            EXPECT_FALSE(read) << version.toString().toStdString();
        }
    }

    QTemporaryDir folder;
    auto project = std::make_shared<VideoDataManager>(folder.filePath(QStringLiteral("p")));
    project->setProjectID(QStringLiteral("P1"));
    project->setSyncedVersion(QStringLiteral("7"));
    auto item = [](const char *bucket, const char *platform, const char *id, const QVariant &version) {
        return QVariant(QVariantMap{{"bucket_name", bucket}, {"platform", platform}, {"project_id", id}, {"version", version}});
    };
    // Each of these items misses a match in one field alone: the bucket, the platform, the project
    // and, last, the version. The result counts the projects that were set, so it has to be 0 and
    // the old 7 has to stay.
    const QVariantList ignored{item("other", "Mac", "P1", 9), item("quibletvideo", "Win", "P1", 9),
                               item("quibletvideo", "Mac", "P2", 9), item("quibletvideo", "Mac", "P1", -3)};
    EXPECT_EQ(applyCloudVersions(ignored, "quibletvideo", "Mac", {project}), 0);
    EXPECT_EQ(project->syncedVersion(), "7");
    EXPECT_EQ(applyCloudVersions({item("quibletvideo", "Mac", "P1", 1700000999)}, "quibletvideo", "Mac", {project}), 1);
    EXPECT_EQ(project->syncedVersion(), "1700000999");
}

class MainWindowCloud : public MemberFixture {
protected:
    void SetUp() override
    {
        MemberFixture::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so it has to be asked for
        // here before the rest relies on what the base prepared.
        if (HasFatalFailure()) return;
        platform::UserDefaults::standard().setObject(QStringLiteral("GuideView"), 1);
        m_projects = OVQuibletManager::projectsDirectory();
        QDir(m_projects).removeRecursively();
        for (const char *id : {"P1", "P2"}) {
            const QString path = m_projects + QLatin1Char('/') + QLatin1String(id);
            QDir().mkpath(path);
            VideoDataManager project(path);
            project.setProjectID(QString::fromLatin1(id));
            project.setNeedSave(true);
            ASSERT_TRUE(project.save());
        }
        // The projects reach the store only through the folder, so both are saved before it is
        // made.
        m_store = std::make_unique<OVQuibletManager>();
        // This flag sits in the shared model and outlives a test. Left true by an earlier one, it
        // would end the wait for the fetch before the fetch was done.
        GeneralModel::shared().setIsGetSyncCloudStatus(false);
        m_member = signIn(*m_server);
        ASSERT_TRUE(m_member);
    }

    void TearDown() override
    {
        // The window was given plain pointers to the store and the server, so it goes first, then
        // the store, and the base cleans up last.
        m_window.reset();
        m_store.reset();
        GeneralModel::shared().setIsGetSyncCloudStatus(false);
        MemberFixture::TearDown();
    }

    void openWindow()
    {
        MainWindowServices services;
        services.store = m_store.get();
        services.engine = &m_engine;
        services.server = m_server.get();
        // Quitting does nothing here, so the window cannot end the test process.
        services.quit = [] {};
        m_window = std::make_unique<MainWindowController>(services);
    }

    QString versionOf(const char *id) const
    {
        for (const auto &project : m_store->videoProjects())
            if (project->projectID() == QLatin1String(id)) return project->syncedVersion();
        // Kept apart from an empty version, so that a project the store does not list cannot pass
        // for one without a cloud version.
        return QStringLiteral("(missing)");
    }

    QString m_projects;
    std::shared_ptr<OVMember> m_member;
    std::unique_ptr<OVQuibletManager> m_store;
    SoundEngine m_engine{std::make_unique<NullSoundOutput>(), SoundEngine::Pumping::OwnThread};
    std::unique_ptr<MainWindowController> m_window;
};

TEST_F(MainWindowCloud, ASignedInMembersCloudItemsMarkTheLocalProjects)
{
    const QString bucket = m_server->config().bucketName();
    auto item = [&](const QString &bucketName, const char *platform, const char *id, const QJsonValue &version) {
        return QJsonObject{{"bucket_name", bucketName}, {"platform", platform}, {"project_id", id}, {"version", version}};
    };
    // Only the last item fits in every field. The others fail by bucket, by platform, by a project
    // that is not here and by a negative version. The reply is set before the window opens,
    // because opening it starts the fetch.
    reply("GET", "/dc/app_files/list",
          {{"status", 200},
           {"data", QJsonArray{item("another-bucket", "Mac", "P1", 11), item(bucket, "Win", "P1", 12),
                               item(bucket, "Mac", "P9", 13), item(bucket, "Mac", "P2", -3),
                               item(bucket, "Mac", "P1", 1700000123)}}});
    openWindow();
    ASSERT_TRUE(waitFor([] { return GeneralModel::shared().isGetSyncCloudStatus(); }));
    EXPECT_EQ(versionOf("P1"), "1700000123");
    EXPECT_EQ(versionOf("P2"), "") << "a negative version sets nothing";
}

TEST_F(MainWindowCloud, AFailedFetchChangesNothing)
{
    reply("GET", "/dc/app_files/list", {{"status", 500}}, 500);
    openWindow();
    ASSERT_TRUE(waitFor([this] { return requestsTo("/dc/app_files/list").size() == 1; }));
    // The request has been seen but its answer may still be on the way; this time lets the window
    // handle it before the checks that nothing changed.
    spin(300);
    EXPECT_FALSE(GeneralModel::shared().isGetSyncCloudStatus());
    EXPECT_EQ(versionOf("P1"), "");
}

TEST_F(MainWindowCloud, TheCloudEntryAsksThenUploadsOnlyWhatTheCloudLacks)
{
    reply("GET", "/dc/app_files/list", {{"status", 200}, {"data", QJsonArray{}}});
    openWindow();
    const auto project = m_store->currentVideo();
    ASSERT_TRUE(project);
    QList<int> statuses;
    platform::NotificationCenter::defaultCenter().addObserver(
        this, VideoDataManager::kSyncStatusNotification, [&](const platform::Notification &note) {
            // Notifications of other projects are left out, so statuses holds the steps of this
            // upload alone.
            if (note.object.value<VideoDataManager *>() == project.get()) statuses << project->syncStatus();
        });
    auto ask = [&](const QString &answer) {
        m_window->menuAction("orvoCloud")->trigger();
        EXPECT_TRUE(waitFor([] { return quiblet::test::alertText() == "We are about to leave the editing mode. Are you sure?"; }));
        bool answered = false;
        // Once the alert has been answered the flag stays true, so a further poll does not try to
        // answer again and cannot turn the success back into a failure.
        EXPECT_TRUE(waitFor([&] { return answered = answered || quiblet::test::answerAlert(answer); }));
    };
    ask("Cancel");
    EXPECT_TRUE(statuses.isEmpty());

    // The cloud holds this very version: nothing to send.
    project->setModifiedVersion(QStringLiteral("1700000500"));
    project->setSyncedVersion(QStringLiteral("1700000500"));
    ask("Yes");
    EXPECT_TRUE(statuses.isEmpty());

    // The cloud now holds 1700000400 and the project is at 1700000500, so this time there is
    // something to send after the same answer.
    project->setSyncedVersion(QStringLiteral("1700000400"));
    ask("Yes");
    ASSERT_FALSE(statuses.isEmpty());
    // The first entry is checked and not the current status, which may have moved on by now.
    EXPECT_EQ(statuses.first(), 1) << "the upload started";
    EXPECT_TRUE(waitFor([&] { return project->syncStatus() == 0; })) << "and ended, here without storage";
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}
