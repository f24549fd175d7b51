// Installing packs the panels ask for: a still and a motion pack from the
// service, what stays behind, folders already there, and downloads that
// fail or are too large.

#include "tests/library/StickerFixture.h"

#include "platform/foundation/UserDefaults.h"

#include "tests/support/EventWait.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

using namespace stickers_test;

namespace {

// Counts the callbacks instead of keeping a flag, so that a second callback, or one of each kind,
// shows up as a sum other than 1.
struct Answer {
    int successes = 0;
    int failures = 0;
    bool done() const { return successes + failures > 0; }
};

} // namespace

// Turns the manager's callback interface into a call that returns a result. The catalogue must
// have been fetched first, because install() looks the pack up in the list the manager holds.
class StampInstall : public StickerFixture {
protected:
    // Asks for the pack `iden` and waits for its answer.
    Answer install(const QString &iden)
    {
        Answer answer;
        // The manager takes a position, not an iden. idens() keeps the order of categories(), so
        // the index found here fits both.
        const QStringList list = idens();
        const qsizetype index = list.indexOf(iden);
        EXPECT_GE(index, 0);
        // The callbacks write to the local answer by reference, so the function stays here until
        // one of them has run.
        m_manager->downLoadStampContentDataWithIndex(
            index, {}, [&] { ++answer.successes; }, [&] { ++answer.failures; });
        // The flag is expected as soon as the call returns, even for a pack that is already
        // installed and needs no download; the answer follows later, through the event loop.
        EXPECT_TRUE(m_manager->categories().at(index)->isDownloading);
        EXPECT_TRUE(quiblet::test::waitUntil([&] { return answer.done(); }));
        // The wait above ends at the first callback. Running the remaining work gives a second one
        // the chance to arrive, without which the check for exactly one answer would prove little.
        settle();
        EXPECT_FALSE(m_manager->categories().at(index)->isDownloading);
        EXPECT_EQ(answer.successes + answer.failures, 1);
        return answer;
    }
};

TEST_F(StampInstall, InstallsStillAndMotionPacksAndLeavesNoArchive)
{
    useServiceAsHost();
    const QByteArray gif = gifBytes();
    // gifBytes() is empty when ffmpeg fails; stopping here tells that apart from a fault in the
    // unpacking.
    ASSERT_FALSE(gif.isEmpty());
    serveCatalogue("1", {packRecord("sound", "1"), packRecord("emotion", "1")});
    // Entries out of name order; a text and a JPEG are no stickers.
    serve(archivePath("sound", "1"), zipBytes({{"sound/sound-03.png", pngBytes(Qt::blue)},
                                               {"sound/sound-01.png", pngBytes(Qt::red)},
                                               {"sound/readme.txt", "about"},
                                               {"sound/sound-02.png", pngBytes(Qt::green)}}));
    serve(archivePath("emotion", "1"), zipBytes({{"emotion/Gif/emotion-01.gif", gif},
                                                 {"emotion/Thumbnail/emotion-01.png", pngBytes(Qt::red)}}));
    fetchAndWait();
    // Fatal, because the next line takes position 0 to be the sound pack.
    ASSERT_EQ(idens(), (QStringList{"sound", "emotion"}));
    EXPECT_FALSE(m_manager->isLocalCacheStamp(*m_manager->categories().at(0)));

    EXPECT_EQ(install("sound").successes, 1);
    // The archive holds 03, 01, 02 and the paths come back as 01, 02, 03: the order is by name,
    // not by place in the archive.
    EXPECT_EQ(m_manager->stampPathesWithCategoriesName("sound"),
              (QStringList{packFolder() + "/sound/sound-01.png", packFolder() + "/sound/sound-02.png",
                           packFolder() + "/sound/sound-03.png"}));
    EXPECT_EQ(install("emotion").successes, 1);
    EXPECT_TRUE(m_manager->isGifCategories("emotion"));
    // For a motion pack the still in Thumbnail stands for the sticker; the GIF of the same base
    // name is on disk but not in this list.
    EXPECT_EQ(m_manager->stampPathesWithCategoriesName("emotion"),
              QStringList{packFolder() + "/emotion/Thumbnail/emotion-01.png"});
    EXPECT_EQ(readFile(packFolder() + "/emotion/Gif/emotion-01.gif"), gif);
    // Only the packs: no archive, no temporary file, no staging folder.
    EXPECT_EQ(treeOf(packFolder()),
              (QStringList{"emotion/", "emotion/Gif/", "emotion/Gif/emotion-01.gif", "emotion/Thumbnail/",
                           "emotion/Thumbnail/emotion-01.png", "sound/", "sound/sound-01.png", "sound/sound-02.png",
                           "sound/sound-03.png"}));
}

TEST_F(StampInstall, AFolderAlreadyThereAnswersToo)
{
    useServiceAsHost();
    // All three packs offer an archive link, but just brand gets an archive to serve, as the other
    // two are expected to be answered from disk.
    serveCatalogue("1", {packRecord("sound", "1"), packRecord("brand", "1"), packRecord("xmas", "1")});
    serve(archivePath("brand", "1"), zipBytes({{"brand/brand-01.png", pngBytes(Qt::red)}}));
    installByHand("sound", {{"sound-01.png", pngBytes(Qt::red)}});
    // Made directly, since installByHand() creates folders through the files it writes and so
    // cannot leave an empty one.
    ASSERT_TRUE(QDir().mkpath(packFolder() + "/brand"));
    // A motion pack without its stills shows no sticker.
    installByHand("xmas", {{"Gif/xmas-01.gif", "gif"}});
    fetchAndWait();
    struct Row {
        const char *iden;
        bool success;
        int downloads;
    };
    const Row rows[] = {
        {"sound", true, 0},  // installed: its paths only
        {"brand", true, 1},  // empty: fetched
        {"xmas", false, 0},  // files but no sticker
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.iden);
        // The answer must come through the callbacks in all three cases, including the two without
        // a download; otherwise install() would run into its wait limit.
        const Answer answer = install(row.iden);
        EXPECT_EQ(answer.successes, row.success ? 1 : 0);
        EXPECT_EQ(requestsTo(archivePath(row.iden, "1")), row.downloads);
        // The installed state follows the usable stickers, not the folder: xmas has a folder with
        // a file in it and still counts as not installed.
        EXPECT_EQ(m_manager->isLocalCacheStamp(*m_manager->categories().at(idens().indexOf(row.iden))), row.success);
    }
}

TEST_F(StampInstall, FailedDownloadsAndUnusableArchivesLeaveNoFolder)
{
    useServiceAsHost();
    // A cap of 4096 bytes lets a small archive be too large. It is set after SetUp() has built the
    // manager, so the cap has to be looked up later than construction.
    platform::UserDefaults::standard().setObject(StampManager::kMaxDownloadSizeKey, 4096);
    QList<QPair<QString, QByteArray>> large;
    // The zip headers alone exceed the cap: an entry costs 30 + 46 bytes plus its name twice, so 9
    // names of 17 and 31 of 18 characters give 9 x 110 + 31 x 112 = 4462 bytes before any picture
    // data. The red value ends at 40 x 5 = 200, within the 0 to 255 that fromRgb() takes.
    for (int i = 1; i <= 40; ++i)
        large.append({QStringLiteral("brand/brand-%1.png").arg(i), pngBytes(QColor::fromRgb(i * 5, 0, 0), 16)});
    const QByteArray largeArchive = zipBytes(large);
    ASSERT_GT(largeArchive.size(), 4096);
    struct Row {
        const char *iden;
        int status;
        QByteArray archive;
    };
    // The rows fail at different stages: the HTTP status, the size, the archive format, the
    // content of the entry, and the folder name inside the archive. The brand archive holds valid
    // pictures in the right folder, so its size is the one thing against it.
    const Row rows[] = {
        {"sound", 404, "not here"},
        {"brand", 200, largeArchive},
        {"label", 200, "not an archive"},
        {"japan", 200, zipBytes({{"japan/japan-01.png", "not a picture"}})},
        {"england", 200, zipBytes({{"other/other-01.png", pngBytes(Qt::red)}})},
    };
    QJsonArray links;
    for (const Row &row : rows) {
        links.append(packRecord(row.iden, "1"));
        serve(archivePath(row.iden, "1"), row.archive, {}, row.status);
    }
    serveCatalogue("1", links);
    fetchAndWait();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.iden);
        EXPECT_EQ(install(row.iden).failures, 1);
    }
    // Checked after all rows, so a leftover of any one of them would show. treeOf() gives an empty
    // list both for an empty folder and for one that was not created.
    EXPECT_EQ(treeOf(packFolder()), QStringList());
}
