/*
 * Holds decoded pictures against frames that ffmpeg takes from the same file, and checks reading a
 * file frame by frame. imageAt() goes from a path to a picture in one call. For streaming, an
 * opened MediaFile is handed to create(), after which decodeNext() steps to a frame and
 * frameTime() gives its time, until decodeNext() returns false. Several checks pair a small
 * difference from the right picture with a large one from a wrong picture, which shows that the
 * limits separate the two.
 */
#include "platform/media/MediaError.h"
#include "platform/media/VideoFrameReader.h"
#include "tests/media/support/MediaSamples.h"

#include <gtest/gtest.h>

using platform::media::MediaErrorCode;
using platform::media::MediaFile;
using platform::media::VideoFrameReader;
using quiblet::test::MediaSamples;
using quiblet::test::VideoRecipe;

namespace {

// Lossy video and two converters: small differences are expected, a wrong
// turn or a wrong frame gives tens.
constexpr double kSamePicture = 4.0;
// A difference between 4 and 15 passes neither kind of check, so a borderline result fails.
constexpr double kOtherPicture = 15.0;

class UprightFirstFrame : public testing::TestWithParam<int> {};

} // namespace

TEST_P(UprightFirstFrame, MatchesFfmpegsAutoRotatedFrame)
{
    VideoRecipe recipe;
    recipe.rotateTag = GetParam();
    const QString path = MediaSamples::video(recipe);
    const QImage reference = MediaSamples::referenceFrame(path);
    ASSERT_FALSE(reference.isNull());

    auto image = VideoFrameReader::imageAt(path, 0);
    ASSERT_TRUE(image.ok()) << image.error().message().toStdString();
    // The sizes must agree before pixels are compared; a missed quarter turn already shows here,
    // as 320x240 against 240x320.
    ASSERT_EQ(image->size(), reference.size());
    EXPECT_LT(MediaSamples::meanDifference(*image, reference), kSamePicture);
    // The check can tell a wrong turn.
    const QImage halfTurned = image->transformed(QTransform().rotate(180));
    // A half turn keeps the size, so the pictures can still be compared pixel by pixel.
    EXPECT_GT(MediaSamples::meanDifference(halfTurned, reference), kOtherPicture);
}

INSTANTIATE_TEST_SUITE_P(Rotations, UprightFirstFrame, testing::Values(0, 90, 180, 270));

TEST(VideoFrameReader, FrameAtTimeMatchesFfmpegsSeek)
{
    const QString path = MediaSamples::video(VideoRecipe{});
    const QString out = MediaSamples::folder() + QStringLiteral("/at_one_second.png");
    // At 25 frames a second, 1.2 s is exactly where frame 30 starts, so taking the frame at or
    // before the time and taking the one at or after it lead to the same picture.
    ASSERT_TRUE(MediaSamples::ffmpeg({QStringLiteral("-ss"), QStringLiteral("1.2"), QStringLiteral("-i"), path,
                                      QStringLiteral("-frames:v"), QStringLiteral("1"), out}));
    const QImage reference(out);
    auto image = VideoFrameReader::imageAt(path, 1.2);
    ASSERT_TRUE(image.ok());
    EXPECT_LT(MediaSamples::meanDifference(*image, reference), kSamePicture);
    auto first = VideoFrameReader::imageAt(path, 0);
    ASSERT_TRUE(first.ok());
    EXPECT_GT(MediaSamples::meanDifference(*first, reference), kOtherPicture);

    // Past the end: the last frame.
    auto late = VideoFrameReader::imageAt(path, 60);
    ASSERT_TRUE(late.ok());
    // Only the size is checked here, not which frame it is.
    EXPECT_EQ(late->size(), QSize(320, 240));
}

TEST(VideoFrameReader, ScalesDownWithinTheLimitKeepingTheAspect)
{
    struct Row {
        int rotateTag;
        QSize limit;
        QSize expected;
    };
    // 320x240 within 100x100 scales by 100 / 320 to 100x75. A quarter turn is applied before
    // fitting, so 240x320 becomes 75x100. A limit larger than the picture does not enlarge it, and
    // a default QSize() sets no limit.
    for (const Row &row : {Row{0, QSize(100, 100), QSize(100, 75)}, Row{90, QSize(100, 100), QSize(75, 100)},
                           Row{0, QSize(400, 400), QSize(320, 240)}, Row{270, QSize(), QSize(240, 320)}}) {
        VideoRecipe recipe;
        recipe.rotateTag = row.rotateTag;
        auto image = VideoFrameReader::imageAt(MediaSamples::video(recipe), 0, row.limit);
        ASSERT_TRUE(image.ok());
        EXPECT_EQ(image->size(), row.expected) << row.rotateTag;
        EXPECT_EQ(image->format(), QImage::Format_ARGB32);
    }
}

TEST(VideoFrameReader, StreamsEveryFrameInOrder)
{
    VideoRecipe recipe;
    recipe.seconds = 1.0;
    const QString path = MediaSamples::video(recipe);
    auto opened = MediaFile::open(path);
    ASSERT_TRUE(opened.ok());
    auto reader = VideoFrameReader::create(opened.take());
    ASSERT_TRUE(reader.ok());
    int frames = 0;
    // Starts below zero so that a first frame at time 0 passes the strict comparison, which also
    // refuses repeated times.
    double previous = -1;
    while ((*reader)->decodeNext()) {
        EXPECT_GT((*reader)->frameTime(), previous);
        previous = (*reader)->frameTime();
        ++frames;
    }
    EXPECT_EQ(frames, 25);
    // Counting from 0, the last of 25 frames is number 24, shown at 24 / 25 = 0.96 s.
    EXPECT_NEAR(previous, 24.0 / 25.0, 1e-6);
}

TEST(VideoFrameReader, CancelStopsBeforeTheNextPacket)
{
    auto opened = MediaFile::open(MediaSamples::video(VideoRecipe{}));
    ASSERT_TRUE(opened.ok());
    auto reader = VideoFrameReader::create(opened.take());
    ASSERT_TRUE(reader.ok());
    // One frame is decoded first, so the cancel meets a reader already at work.
    ASSERT_TRUE((*reader)->decodeNext());
    (*reader)->file().cancel();
    // Frames may still come out after the cancel, so they are counted rather than forbidden. A
    // reader that ignored the cancel would run on to the end of the clip and break the bound.
    int more = 0;
    while ((*reader)->decodeNext()) ++more;
    EXPECT_LT(more, 10); // at most what the decoder already held
}

TEST(VideoFrameReader, SoundOnlyFileHasNoFrames)
{
    auto image = VideoFrameReader::imageAt(MediaSamples::audio(1.0), 0);
    ASSERT_FALSE(image.ok());
    EXPECT_TRUE(platform::media::isMediaError(image.error(), MediaErrorCode::NoVideoTrack));
}
