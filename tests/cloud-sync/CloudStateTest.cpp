// The cloud state of a project: the status from the two version texts
// (compared as 64-bit integers of their leading digits), its text and icon,
// and the notification that every assignment of the sync status and the
// progress posts.

#include "app/model/document/VideoDataManager.h"

#include "platform/foundation/NotificationCenter.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

TEST(CloudState, StatusTextAndIconFollowTheTwoVersions)
{
    struct Row {
        const char *synced;   // nullptr: none
        const char *modified; // nullptr: none
        int status;
        const char *text;
        const char *icon;
    };
    const Row rows[] = {
        {nullptr, nullptr, 0, "Latest:Cloud", "ic_cloudstatus_4"},
        {nullptr, "1700000000", 1, "Device", "ic_cloudstatus_2"},
        {"1700000000", nullptr, 2, "Cloud", "ic_cloudstatus_1"},
        {"0100", "100", 3, "Cloud&Device", "ic_cloudstatus_3"},
        {"100", "200", 4, "Latest:Device", "ic_cloudstatus_4"},
        {"200", "100", 4, "Latest:Cloud", "ic_cloudstatus_4"},
        // Text that is no number counts as 0; leading digits count alone.
        {"abc", "0", 3, "Cloud&Device", "ic_cloudstatus_3"},
        {"12abc", "12", 3, "Cloud&Device", "ic_cloudstatus_3"},
        // Beyond the exact range of a double the integers still differ.
        {"9007199254740993", "9007199254740992", 4, "Latest:Cloud", "ic_cloudstatus_4"},
    };
    QTemporaryDir dir;
    VideoDataManager project(dir.filePath(QStringLiteral("p")));
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.synced ? row.synced : "-") + " / " + (row.modified ? row.modified : "-"));
        project.setSyncedVersion(row.synced ? QString::fromLatin1(row.synced) : QString());
        project.setModifiedVersion(row.modified ? QString::fromLatin1(row.modified) : QString());
        EXPECT_EQ(project.cloudStatus(), row.status);
        EXPECT_EQ(project.cloudStatusStringWithStatus(project.cloudStatus()), QLatin1String(row.text));
        EXPECT_EQ(project.clousStatusIconWithStatus(project.cloudStatus()), QLatin1String(row.icon));
    }
}

TEST(CloudState, EveryAssignmentOfStatusAndProgressPosts)
{
    QTemporaryDir dir;
    VideoDataManager project(dir.filePath(QStringLiteral("p")));
    VideoDataManager other(dir.filePath(QStringLiteral("q")));
    int posts = 0;
    auto &center = platform::NotificationCenter::defaultCenter();
    const auto id = center.addObserver(&posts, QStringLiteral("SyncStatusNotification"),
                                       [&posts, &project](const platform::Notification &n) {
                                           if (n.object.value<VideoDataManager *>() == &project) ++posts;
                                       });
    project.setSyncStatus(1);
    project.setSyncStatus(1);
    project.setProgress(0.5f);
    project.setProgress(0.5f);
    other.setProgress(0.1f);
    // Plain values post nothing.
    project.setSyncedVersion(QStringLiteral("1"));
    project.setCloudInfo({{QStringLiteral("project_name"), QStringLiteral("x")}});
    EXPECT_EQ(posts, 4);
    EXPECT_EQ(project.syncStatus(), 1);
    EXPECT_FLOAT_EQ(project.progress(), 0.5f);
    center.removeObserverToken(id);
}
