// The compare step without a network: which files an upload sends and
// lists, and what a download fetches, where it writes and what it deletes,
// over lists that come from someone else's hands.

#include "app/cloud/CloudFileEntry.h"
#include "app/cloud/CloudSyncCompare.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kPid = QStringLiteral("231201120000123");
// Both digests are well formed, 32 hex digits, because a download list with a malformed one is
// refused as a whole. They differ so that "changed" can be told from "equal".
const QString kMd5A = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString kMd5B = QStringLiteral("fedcba9876543210fedcba9876543210");

// The third argument is the same for all entries, so the lists in these tests differ only in names
// and digests.
QVariantMap entry(const QString &name, const QString &md5)
{
    return CloudFileEntry::entry(name, md5, 1);
}

} // namespace

TEST(CloudSyncCompare, DigestsMatchTheFilesAndMissOnlyTheUnreadable)
{
    QTemporaryDir dir;
    const QString present = dir.filePath(QStringLiteral("a"));
    QFile file(present);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("abc");
    // Closing writes out the buffered bytes; the digest is taken from the file on disk.
    file.close();
    // One readable file, one path that does not exist and one folder. The last two have no digest,
    // and the lookup gives a null string for them.
    const QStringList paths{present, dir.filePath(QStringLiteral("gone")), dir.path()};
    const auto digests = CloudSyncCompare::digestsOf(paths);
    EXPECT_EQ(digests.value(present), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    EXPECT_TRUE(digests.value(paths[1]).isNull());
    EXPECT_TRUE(digests.value(paths[2]).isNull());
}

TEST(CloudSyncCompare, UploadSendsWhatTheListDoesNotHoldAsItIs)
{
    const QString folder = QStringLiteral("/p/Trip");
    const QString plist = folder + QStringLiteral("/quiblet.plist");
    const QString pic = folder + QStringLiteral("/pic.png");
    // A file outside the project folder is recorded under its parent folder and file name joined
    // by an underscore, here "Movies_clip.mov".
    const QString outside = QStringLiteral("/home/a/Movies/clip.mov");
    const CloudRecordPath records(kPid, folder);
    const CloudSyncCompare::Digests digests{{plist, kMd5A}, {pic, kMd5A}, {outside, kMd5B}};
    struct Row {
        const char *name;
        QList<QVariantMap> cloud;
        QStringList sent;
    };
    // A file is sent when its record path is missing from the list, has another MD5 there or has
    // none. In the row with doubled entries quiblet.plist matches with its first entry and stays,
    // while pic.png differs in its first and is sent, although its second would match.
    const Row rows[] = {
        {"nothing stored", {}, {plist, pic, outside}},
        {"all equal (MD5 case ignored)",
         {entry("quiblet.plist", kMd5A.toUpper()), entry("pic.png", kMd5A), entry("Movies_clip.mov", kMd5B)},
         {}},
        {"one differs, one missing", {entry("quiblet.plist", kMd5B), entry("pic.png", kMd5A)}, {plist, outside}},
        {"the first entry of a path counts",
         {entry("quiblet.plist", kMd5A), entry("quiblet.plist", kMd5B), entry("pic.png", kMd5B),
          entry("pic.png", kMd5A), entry("Movies_clip.mov", kMd5B)},
         {pic}},
        {"an entry without MD5 differs", {entry("quiblet.plist", QString())}, {plist, pic, outside}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const auto plan = CloudSyncCompare::uploadPlan({plist, pic, outside}, digests, records, row.cloud);
        EXPECT_TRUE(plan.unreadable.isNull());
        EXPECT_EQ(plan.toSend, row.sent);
        // The new list names every local file, sent or not.
        ASSERT_EQ(plan.entries.size(), 3);
        // The entries keep the order of the local files, so index 2 is the outside one, under its
        // record path and with its local digest.
        EXPECT_EQ(CloudFileEntry::filePath(plan.entries[2]), QStringLiteral("Movies_clip.mov"));
        EXPECT_EQ(CloudFileEntry::md5(plan.entries[2]), kMd5B);
    }
    // The digests lack pic.png, which counts as unreadable. The plan then names that file and
    // stays empty otherwise; even quiblet.plist, which has a digest and would be sent, is left
    // out.
    const auto failed = CloudSyncCompare::uploadPlan({plist, pic}, {{plist, kMd5A}}, records, {});
    EXPECT_EQ(failed.unreadable, pic);
    EXPECT_TRUE(failed.toSend.isEmpty());
    EXPECT_TRUE(failed.entries.isEmpty());
}

TEST(CloudSyncCompare, HostileOrIncompleteListsAreRefusedWhole)
{
    CloudSyncCompare::DownloadInput input;
    input.projectFolder = QStringLiteral("/p/Trip");
    input.projectID = kPid;
    input.coverPath = QStringLiteral("/c/projectCover/") + kPid + QStringLiteral("_cover.png");
    const auto plist = entry("quiblet.plist", kMd5A);
    struct Row {
        const char *name;
        QList<QVariantMap> cloud;
    };
    // From the third row on, each list holds a valid project file plus one bad entry, so the
    // refusal can only come from that entry. The expected plan has no targets at all: the good
    // entry is not fetched on its own.
    const Row rows[] = {
        {"empty or unparsable", {}},
        {"no project file", {entry("pic.png", kMd5A)}},
        {"parent folder", {plist, entry("../x", kMd5A)}},
        {"a folder in the name", {plist, entry("a/b", kMd5A)}},
        {"dot dot", {plist, entry("..", kMd5A)}},
        {"dot", {plist, entry(".", kMd5A)}},
        {"backslash", {plist, entry("..\\x", kMd5A)}},
        {"empty name", {plist, entry("", kMd5A)}},
        {"no MD5", {plist, entry("pic.png", QString())}},
        {"an MD5 that is no MD5", {plist, entry("pic.png", QStringLiteral("../../etc"))}},
    };
    // The rules must hold in both modes, also when there is no local copy to compare with.
    for (const bool onlyInCloud : {false, true}) {
        input.onlyInCloud = onlyInCloud;
        for (const Row &row : rows) {
            SCOPED_TRACE(std::string(row.name) + (onlyInCloud ? " (cloud only)" : ""));
            const auto plan = CloudSyncCompare::downloadPlan(input, row.cloud);
            EXPECT_FALSE(plan.refusal.isEmpty());
            EXPECT_TRUE(plan.targets.isEmpty());
            EXPECT_TRUE(plan.deletions.isEmpty());
        }
    }
}

TEST(CloudSyncCompare, DownloadsLandInsideTheProjectFolderAndDeleteOnlyThere)
{
    const QString folder = QStringLiteral("/p/Trip");
    const QString plist = folder + QStringLiteral("/quiblet.plist");
    const QString pic = folder + QStringLiteral("/pic.png");
    const QString stale = folder + QStringLiteral("/stale.wav");
    const QString outside = QStringLiteral("/home/a/Movies/clip.mov");
    const QString otherOutside = QStringLiteral("/home/a/Music/song.mp3");
    const QString cover = QStringLiteral("/c/projectCover/") + kPid + QStringLiteral("_cover.png");
    CloudSyncCompare::DownloadInput input;
    input.localFiles = {plist, pic, stale, outside, otherOutside, cover};
    input.digests = {{plist, kMd5A}, {pic, kMd5A}, {stale, kMd5A}, {outside, kMd5A}, {otherOutside, kMd5A}, {cover, kMd5A}};
    input.projectFolder = folder;
    input.projectID = kPid;
    input.coverPath = cover;
    // Against the local digests quiblet.plist is equal and is skipped. pic.png differs by its
    // first entry, and the later one with the matching MD5 does not count. Movies_clip.mov and
    // new.png are not at their places in the folder, and the cover differs and goes to coverPath,
    // outside the folder.
    const QList<QVariantMap> cloud{entry("quiblet.plist", kMd5A), entry("pic.png", kMd5B.toUpper()),
                                   entry("Movies_clip.mov", kMd5B), entry("new.png", kMd5B),
                                   entry(kPid + QStringLiteral("_cover.png"), kMd5B), entry("pic.png", kMd5A)};
    const auto plan = CloudSyncCompare::downloadPlan(input, cloud);
    ASSERT_TRUE(plan.refusal.isEmpty()) << plan.refusal.toStdString();
    // The outside source comes in under its record path; the original stays.
    EXPECT_EQ(plan.targets, (QStringList{pic, folder + QStringLiteral("/Movies_clip.mov"),
                                         folder + QStringLiteral("/new.png"), cover}));
    // The list gave this MD5 in capitals; the plan holds it in lower case, ready to be compared
    // with a computed digest.
    EXPECT_EQ(plan.md5OfTarget.value(pic), kMd5B);
    EXPECT_EQ(plan.recordPathOfTarget.value(folder + QStringLiteral("/Movies_clip.mov")), QStringLiteral("Movies_clip.mov"));
    // Files the list does not name go only when they lie in the project folder.
    EXPECT_EQ(plan.deletions, QStringList{stale});

    // Without local files nothing can be equal or stale. The six entries name five different
    // paths, so there are five targets, now with quiblet.plist in front, and no deletions.
    input.onlyInCloud = true;
    input.localFiles.clear();
    input.digests.clear();
    const auto fresh = CloudSyncCompare::downloadPlan(input, cloud);
    EXPECT_EQ(fresh.targets.size(), 5);
    EXPECT_EQ(fresh.targets.first(), folder + QStringLiteral("/quiblet.plist"));
    EXPECT_TRUE(fresh.deletions.isEmpty());
}
