#include "platform/media/MediaError.h"
#include "platform/media/VideoIntervalReader.h"
#include "tests/media/support/MediaSamples.h"

#include <gtest/gtest.h>

#include <cmath>

using platform::media::MediaErrorCode;
using platform::media::VideoIntervalReader;
using quiblet::test::MediaSamples;
using quiblet::test::VideoRecipe;

namespace {

QString movie(int frameRate, double seconds)
{
    VideoRecipe recipe;
    recipe.frameRate = frameRate;
    recipe.seconds = seconds;
    recipe.withAudio = false;
    return MediaSamples::video(recipe);
}

QImage freshRead(const QString &path, int64_t start, int64_t length)
{
    auto reader = VideoIntervalReader::open(path);
    return reader ? (*reader)->lastFrameIn(start, length) : QImage();
}

} // namespace

TEST(VideoIntervalReader, AnExportsReadingPatternGivesWhatFreshReadersGive)
{
    // A 24 a second file read for a 30 a second export: intervals of 0.04 s
    // every 1/30 s, some holding no frame, which the export then retries one
    // interval earlier; the reader keeps its place through all of it.
    const QString path = movie(24, 3);
    auto opened = VideoIntervalReader::open(path);
    ASSERT_TRUE(opened.ok());
    VideoIntervalReader &kept = **opened;
    EXPECT_DOUBLE_EQ(kept.nominalFrameRate(), 24.0);
    int empty = 0;
    for (int k = 0; k < 88; ++k) {
        double time = k / 30.0;
        for (;;) {
            const int64_t start = static_cast<int64_t>(std::floor(time * 100 + 1e-6));
            const QImage expected = freshRead(path, start, 4);
            EXPECT_EQ(kept.lastFrameIn(start, 4), expected) << "export frame " << k << " at " << start;
            if (!expected.isNull()) break;
            ++empty;
            time -= 1 / 30.0;
        }
    }
    EXPECT_GT(empty, 0); // the pattern did meet intervals without a frame
    EXPECT_EQ(kept.seekCount(), 1); // the first read's
}

TEST(VideoIntervalReader, StepsBackAmongTheLastFramesWithoutSeeking)
{
    // A clip read to its end at 30 a second, then, as the export does at a
    // clip's end, two intervals back: the frames are still at hand.
    const QString path = movie(30, 2);
    auto opened = VideoIntervalReader::open(path);
    ASSERT_TRUE(opened.ok());
    VideoIntervalReader &reader = **opened;
    const auto startOf = [](int frame) { return static_cast<int64_t>(std::floor(frame * 100 / 30.0 + 1e-6)); };
    for (int k = 0; k < 60; ++k) ASSERT_FALSE(reader.lastFrameIn(startOf(k), 3).isNull()) << k;
    for (int back : {58, 57, 59}) EXPECT_EQ(reader.lastFrameIn(startOf(back), 3), freshRead(path, startOf(back), 3)) << back;
    EXPECT_EQ(reader.seekCount(), 1);
    // Further back than the frames kept, the reader seeks.
    EXPECT_EQ(reader.lastFrameIn(startOf(40), 3), freshRead(path, startOf(40), 3));
    EXPECT_EQ(reader.seekCount(), 2);
}

TEST(VideoIntervalReader, EdgesOfTheMedia)
{
    const QString path = movie(25, 2);
    auto opened = VideoIntervalReader::open(path);
    ASSERT_TRUE(opened.ok());
    VideoIntervalReader &reader = **opened;
    EXPECT_TRUE(reader.lastFrameIn(196, 0).isNull());   // an empty interval
    EXPECT_FALSE(reader.lastFrameIn(196, 4).isNull());  // the last frame
    EXPECT_TRUE(reader.lastFrameIn(200, 4).isNull());   // past it
    EXPECT_TRUE(reader.lastFrameIn(-8, 4).isNull());    // before the first
    EXPECT_FALSE(reader.lastFrameIn(-8, 9).isNull());   // reaching the first
    EXPECT_FALSE(reader.lastFrameIn(0, 1).isNull());
    reader.cancel();
    EXPECT_TRUE(reader.lastFrameIn(0, 4).isNull());

    auto missing = VideoIntervalReader::open(MediaSamples::folder() + QStringLiteral("/absent.mp4"));
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(platform::media::isMediaError(missing.error(), MediaErrorCode::FileNotFound));
    auto soundOnly = VideoIntervalReader::open(MediaSamples::audio(1.0));
    ASSERT_FALSE(soundOnly.ok());
    EXPECT_TRUE(platform::media::isMediaError(soundOnly.error(), MediaErrorCode::NoVideoTrack));
}
