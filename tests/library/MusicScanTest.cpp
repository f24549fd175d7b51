// The Music folder's scan over files ffmpeg makes: which files are read
// (sound only, no movies, no text posing as sound, no hidden folders, a
// symlink loop ended), their tags and lengths, the order, and a replaced
// load leaving its caller unanswered.

#include "app/library/music/SystemSourceLibrary.h"
#include "tests/support/ExternalTool.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using quiblet::test::runTool;

bool ffmpeg(const QStringList &arguments)
{
    // The -y switch makes ffmpeg overwrite without asking, so it cannot stall on a prompt.
    return runTool(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} + arguments).ok();
}

// The Music folder of the table, made once.
class MusicFolder : public testing::Test {
protected:
    // Runs once before the first test of the suite, because encoding is slow. The tests share the
    // folder and must leave it unchanged.
    static void SetUpTestSuite()
    {
        s_folder = new QTemporaryDir;
        const QString root = s_folder->path();
        for (const char *sub : {"a/b", "c", "d", ".hidden", "e", "f", "loop"}) QDir().mkpath(root + QLatin1Char('/') + QLatin1String(sub));
        const QString sine = QStringLiteral("sine=frequency=440:duration=1");
        // An hour-long file, 3725 seconds or 1:02:05, checks long durations. Silence at 8000 Hz
        // mono keeps it quick to make and small.
        ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "anullsrc=r=8000:cl=mono", "-t", "3725", "-metadata", "artist=Ann",
                            "-c:a", "flac", root + "/a/long.flac"}));
        ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", sine, "-metadata", "artist=Bob", root + "/a/b/tone.mp3"}));
        // Has a sound track as well as a picture, so it must be left out for being a movie and not
        // for lack of sound.
        ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "testsrc=size=64x64:duration=1", "-f", "lavfi", "-i", sine,
                            "-shortest", root + "/c/clip.mp4"}));
        // Named like sound but holding text: the scan tries it and must drop it when reading
        // fails.
        QFile fake(root + "/d/fake.mp3");
        ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
        fake.write("this is text, not sound\n");
        fake.close();
        ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", sine, root + "/.hidden/h.mp3"}));
        // The link leads from loop/again back to the root, so a scan that followed it blindly
        // would meet the same files over and over.
        ASSERT_EQ(symlink("..", (root + "/loop/again").toLocal8Bit().constData()), 0);
        ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", sine, "-c:a", "aac", root + "/e/voice.m4a"}));
        ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", sine, "-c:a", "libvorbis", root + "/f/vorb.ogg"}));
    }
    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir also removes the folder and its files from disk.
        delete s_folder;
        s_folder = nullptr;
    }
    static QTemporaryDir *s_folder;
};

QTemporaryDir *MusicFolder::s_folder = nullptr;

TEST_F(MusicFolder, ReadsSoundFilesInPathOrderWithTheirTags)
{
    int lastProgress = 0;
    // The second argument asks whether to give up, here never; the third receives the number of
    // files read so far, of which the highest is kept.
    const std::vector<MusicRecord> records = SystemSourceLibrary::scan(
        s_folder->path(), [] { return false; }, [&lastProgress](int read) { lastProgress = std::max(lastProgress, read); });
    QStringList names;
    for (const MusicRecord &record : records) names << record.fileName;
    // The order follows the whole path, not the file name: a/b/tone.mp3 comes before a/long.flac,
    // then e/voice.m4a and f/vorb.ogg.
    EXPECT_EQ(names, (QStringList{"tone.mp3", "long.flac", "voice.m4a", "vorb.ogg"}));
    // Must stop the test on a mismatch, since the lines below index up to records[3].
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].artist, QStringLiteral("Bob"));
    EXPECT_EQ(records[1].artist, QStringLiteral("Ann"));
    EXPECT_NEAR(records[1].duration, 3725, 1.0);
    // voice.m4a was made without an artist tag, which has to come out as an empty string.
    EXPECT_TRUE(records[2].artist.isEmpty());
    EXPECT_NEAR(records[3].duration, 1.0, 0.1);
    // The five sound-named files were read (the text one failing), the
    // movie and the hidden one never.
    EXPECT_EQ(lastProgress, 5);
}

TEST_F(MusicFolder, AMissingFolderAnswersEmptyAndAReplacedLoadIsNeverAnswered)
{
    // The progress callback is left empty here, so the scan has to accept one that is not set.
    EXPECT_TRUE(SystemSourceLibrary::scan(s_folder->path() + "/nowhere", [] { return false; }, {}).empty());

    SystemSourceLibrary library;
    library.setMusicFolder(s_folder->path());
    int firstAnswers = 0;
    int secondAnswers = 0;
    size_t secondCount = 0;
    library.load({}, [&firstAnswers](const std::vector<MusicRecord> &) { ++firstAnswers; });
    // Started before the event loop has run, so the first load is replaced before it could deliver
    // an answer.
    library.load({}, [&](const std::vector<MusicRecord> &records) {
        ++secondAnswers;
        secondCount = records.size();
    });
    const QDeadlineTimer deadline(30000);
    while (secondAnswers == 0 && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Keeps the loop running for another 300 ms after the second answer, so that a late first
    // answer or a repeated second one would still be counted.
    const QDeadlineTimer settle(300);
    while (!settle.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(firstAnswers, 0);
    EXPECT_EQ(secondAnswers, 1);
    EXPECT_EQ(secondCount, 4u);
}

} // namespace
