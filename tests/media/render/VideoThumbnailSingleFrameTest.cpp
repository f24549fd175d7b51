// Single frames of a clip by media time, as the export frame decoder reads
// them: compared with ffmpeg's accurate-seek extraction by PSNR.

#include "app/render/VideoThumbnailGenerate.h"
#include "tests/media/support/MediaSamples.h"

#include <QtGui/QImage>

#include <gtest/gtest.h>

using quiblet::test::MediaSamples;
using quiblet::test::VideoRecipe;

namespace {

// ffmpeg's own conversion against ours of one decoded frame: well above
// this; a neighbouring frame of the test pattern: well below.
constexpr double kSameFramePsnr = 40.0;

QString movie(int frameRate, int rotateTag = 0)
{
    VideoRecipe recipe;
    recipe.frameRate = frameRate;
    recipe.withAudio = false;
    recipe.rotateTag = rotateTag;
    return MediaSamples::video(recipe);
}

} // namespace

TEST(VideoThumbnailSingleFrame, IntervalOfATime)
{
    struct Row {
        double time;
        qint64 rate;
        double nominal;
        qint64 start;
        qint64 length;
    };
    const Row rows[] = {
        {2.0, 30, 30, 200, 3},    // 30 a second read 0.03 s
        {2.0, 24, 24, 200, 4},    // 24 read 0.04 s
        {2.0, 60, 60, 200, 1},    // 60 read 0.01 s
        {2.0, 60, 25, 200, 4},    // the file's rate is smaller
        {2.0, 10, 25, 200, 10},   // the wanted rate is smaller
        {0.29, 30, 30, 29, 3},    // 0.29 x 100 is 28.999... in binary
        {1.999, 25, 25, 199, 4},  // cut, not rounded
        {3.0, 200, 240, 300, 1},  // above 100 a second: one hundredth still
        {3.0, 0, 30, 300, 3},     // no wanted rate: the file's
        {3.0, 30, 29.97, 300, 3}, // a fractional nominal rate
    };
    for (const Row &row : rows) {
        const auto [start, length] = VideoThumbnailGenerate::intervalForTime(row.time, row.rate, row.nominal);
        EXPECT_EQ(start, row.start) << row.time << " at " << row.rate;
        EXPECT_EQ(length, row.length) << row.time << " at " << row.rate;
    }
}

TEST(VideoThumbnailSingleFrame, MatchesFfmpegsAccurateSeek)
{
    struct Row {
        int frameRate;
        double time;
    };
    // Times on frames, between frames, and near the end of the file.
    const Row rows[] = {{24, 0.0},  {24, 1.0},  {24, 1.25}, {24, 0.5}, {24, 1.9},
                        {25, 0.0},  {25, 2.0 - 0.04}, {25, 1.23}, {25, 0.6}, {25, 1.0},
                        {30, 0.0},  {30, 1.0},  {30, 1.5},  {30, 0.78}, {30, 1.95}};
    for (const Row &row : rows) {
        const QString path = movie(row.frameRate);
        VideoThumbnailGenerate reader(path, row.frameRate);
        const QImage ours = reader.fetchImageWithTiem(row.time);
        const QImage reference = MediaSamples::seekFrame(path, row.time);
        ASSERT_FALSE(ours.isNull()) << row.frameRate << " fps at " << row.time;
        EXPECT_EQ(ours.format(), QImage::Format_ARGB32);
        EXPECT_GT(MediaSamples::psnr(ours, reference), kSameFramePsnr) << row.frameRate << " fps at " << row.time;
    }
}

TEST(VideoThumbnailSingleFrame, TheNextFrameAtTheIntervalsEndIsExcluded)
{
    // 25 a second read 0.04 s: the frame at 2.04 lies at the end of the
    // interval of 2.00 and is not part of it.
    VideoRecipe recipe;
    recipe.seconds = 3;
    recipe.withAudio = false;
    const QString path = MediaSamples::video(recipe);
    VideoThumbnailGenerate reader(path, 25);
    const QImage atTwo = reader.fetchImageWithTiem(2.0);
    const QImage frame50 = MediaSamples::numberedFrame(path, 50);
    const QImage frame51 = MediaSamples::numberedFrame(path, 51);
    EXPECT_GT(MediaSamples::psnr(atTwo, frame50), kSameFramePsnr);
    EXPECT_LT(MediaSamples::psnr(atTwo, frame51), kSameFramePsnr);
    EXPECT_GT(MediaSamples::psnr(reader.fetchImageWithTiem(2.04), frame51), kSameFramePsnr);

    // A slower wanted rate reads a longer interval and answers its last
    // frame: 10 a second read 2.00 to 2.10, frames 50 to 52.
    VideoThumbnailGenerate slow(path, 10);
    EXPECT_GT(MediaSamples::psnr(slow.fetchImageWithTiem(2.0), MediaSamples::numberedFrame(path, 52)), kSameFramePsnr);
}

TEST(VideoThumbnailSingleFrame, ReadsInAnyOrderAgreeWithFreshReaders)
{
    // The reader keeps its place between reads: forward, again, one step
    // back, far ahead and far back must give what a new reader gives.
    VideoRecipe recipe;
    recipe.seconds = 6;
    recipe.withAudio = false;
    const QString path = MediaSamples::video(recipe);
    VideoThumbnailGenerate kept(path, 25);
    for (double time : {0.0, 0.04, 0.08, 0.08, 0.04, 0.5, 0.48, 4.2, 4.24, 1.0, 5.96, 0.0}) {
        VideoThumbnailGenerate fresh(path, 25);
        const QImage expected = fresh.fetchImageWithTiem(time);
        ASSERT_FALSE(expected.isNull()) << time;
        EXPECT_EQ(kept.fetchImageWithTiem(time), expected) << time;
    }
}

TEST(VideoThumbnailSingleFrame, NoFrameGivesNone)
{
    const QString path = movie(24);
    VideoThumbnailGenerate reader(path, 24);
    // 24 a second: frames at 0.2083 and 0.25, and the interval 0.21 to
    // 0.25 holds neither.
    EXPECT_TRUE(reader.fetchImageWithTiem(0.21).isNull());
    EXPECT_FALSE(reader.fetchImageWithTiem(0.17).isNull());
    EXPECT_TRUE(reader.fetchImageWithTiem(60.0).isNull()); // past the end
    EXPECT_FALSE(reader.isUnreadable());

    for (const QString &bad : {MediaSamples::folder() + QStringLiteral("/missing.mp4"),
                               MediaSamples::file(QStringLiteral("prose.mp4"), QByteArray("not a movie\n").repeated(50))}) {
        VideoThumbnailGenerate unreadable(bad, 30);
        EXPECT_TRUE(unreadable.fetchImageWithTiem(0).isNull()) << bad.toStdString();
        EXPECT_TRUE(unreadable.isUnreadable()) << bad.toStdString();
    }

    VideoThumbnailGenerate cancelled(path, 24);
    EXPECT_FALSE(cancelled.fetchImageWithTiem(1.0).isNull());
    cancelled.cancelFetch();
    EXPECT_TRUE(cancelled.fetchImageWithTiem(1.0).isNull());
    EXPECT_TRUE(cancelled.fetchImageWithTiem(1.5).isNull());
}

TEST(VideoThumbnailSingleFrame, FramesAreUprightByTheDisplayMatrix)
{
    for (int rotate : {90, 180, 270}) {
        const QString path = movie(25, rotate);
        VideoThumbnailGenerate reader(path, 25);
        const QImage ours = reader.fetchImageWithTiem(1.0);
        const QImage reference = MediaSamples::seekFrame(path, 1.0);
        ASSERT_EQ(ours.size(), reference.size()) << rotate;
        EXPECT_GT(MediaSamples::psnr(ours, reference), kSameFramePsnr) << rotate;
    }
}
