/*
 * Streams thumbnail strips from generated clips and checks which frames arrive, on which thread
 * and at what size. A test hands a Collector's block to the streamer, waits, and then compares the
 * stored records with ffprobe's frame times or ffmpeg's own pictures. Since no end notice comes,
 * the strip tests wait for the expected count first and settle afterwards, so surplus deliveries
 * show up as well.
 */
#include "app/render/VideoThumbnailGenerate.h"
#include "tests/media/support/MediaSamples.h"
#include "tests/support/ExternalTool.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using quiblet::test::MediaSamples;
using quiblet::test::VideoRecipe;

namespace {

struct Delivery {
    QVariantMap record;
    platform::Error error;
    bool onMainThread = false;
};

// Collects what the streamer delivers.
struct Collector {
    // Kept in order of arrival, which lets the tests match index i with the i-th expected time. No
    // lock guards it, so the block has to run on the thread that reads it.
    std::vector<Delivery> deliveries;
    VideoThumbnailGenerate::ContentBlock block()
    {
        // The function holds the collector's address, so the collector must stay in place while
        // deliveries can still arrive.
        return [this](const QVariantMap &record, const platform::Error &error) {
            deliveries.push_back({record, error, QThread::currentThread() == QCoreApplication::instance()->thread()});
        };
    }
    // Waits until nothing new has arrived for a while (the streamer sends
    // no end notice).
    void settle()
    {
        // No vector reaches this size, so the loop waits at least once even when nothing has been
        // delivered.
        size_t seen = static_cast<size_t>(-1);
        while (seen != deliveries.size()) {
            seen = deliveries.size();
            // Ends after the first wait that brings nothing: counts of 0, 5, 8 and 8 mean three
            // waits. A pause between frames longer than one wait would end it early, hence the
            // wait for a full count before settling.
            MediaSamples::spin(400);
        }
    }
};

// The presentation times of every video frame, from ffprobe.
std::vector<double> probedFrameTimes(const QString &path)
{
    const auto result = quiblet::test::runTool(
        QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                    QStringLiteral("v:0"), QStringLiteral("-show_entries"), QStringLiteral("frame=pts_time"),
                                    QStringLiteral("-of"), QStringLiteral("csv=p=0"), path});
    std::vector<double> times;
    for (const QByteArray &line : result.out.split('\n')) {
        if (!line.trimmed().isEmpty()) times.push_back(line.trimmed().toDouble());
    }
    return times;
}

} // namespace

// Both failures must arrive inside the call, so they are counted without waiting. The domain tells
// them apart: a missing file has its own, while a file that exists but cannot be opened passes on
// the reader's error.
TEST(VideoThumbnailGenerate, MissingFileIsReportedAtOnce)
{
    VideoThumbnailGenerate streamer;
    Collector collector;
    streamer.exportFetchVideoThumbnailWithFilePath(MediaSamples::folder() + QStringLiteral("/gone.mov"), 0, 0, 8, false,
                                                   QSize(60, 60), collector.block());
    ASSERT_EQ(collector.deliveries.size(), 1u);
    const Delivery &delivery = collector.deliveries.front();
    EXPECT_TRUE(delivery.record.isEmpty());
    EXPECT_EQ(delivery.error.domain, QStringLiteral("get thumbnail image"));
    EXPECT_EQ(delivery.error.code, 0);
    EXPECT_EQ(delivery.error.userInfo.value(QStringLiteral("message")).toString(), QStringLiteral("file not exist"));

    // A file that cannot be read: its reading error, also at once.
    Collector unreadable;
    streamer.exportFetchVideoThumbnailWithFilePath(
        MediaSamples::file(QStringLiteral("words.mov"), QByteArray("not a movie at all\n").repeated(40)), 0, 0, 8, false,
        QSize(60, 60), unreadable.block());
    ASSERT_EQ(unreadable.deliveries.size(), 1u);
    EXPECT_TRUE(unreadable.deliveries.front().record.isEmpty());
    EXPECT_FALSE(unreadable.deliveries.front().error.isNull());
    EXPECT_NE(unreadable.deliveries.front().error.domain, QStringLiteral("get thumbnail image"));
    unreadable.settle();
    EXPECT_EQ(unreadable.deliveries.size(), 1u);
}

TEST(VideoThumbnailGenerate, StreamsTheStripAtEightPerSecondOnTheMainThread)
{
    const QString path = MediaSamples::video(VideoRecipe{});
    const std::vector<double> frames = probedFrameTimes(path);
    // Two seconds at 25 a second. Asserted because the list is indexed up to 47 below.
    ASSERT_EQ(frames.size(), 50u);

    VideoThumbnailGenerate streamer;
    Collector collector;
    streamer.exportFetchVideoThumbnailWithFilePath(path, 0, 0, 8, false, QSize(60, 60), collector.block());
    EXPECT_TRUE(collector.deliveries.empty()); // nothing is delivered inside the call

    // 25 frames per second at 8 per second: a step of 3.125 samples, so
    // samples 0, 4, 7, 10, 13, 16, 19, 22, 25, 29, ...
    std::vector<double> expected;
    // Each mark is a multiple of 3.125, taken up to the next whole sample: 3.125 gives 4, 6.25
    // gives 7, and 25 stays 25. The sixteenth mark, 46.875, gives 47; the next would be 50, past
    // the last sample, 49.
    for (size_t i : {0, 4, 7, 10, 13, 16, 19, 22, 25, 29, 32, 35, 38, 41, 44, 47}) expected.push_back(frames[i]);
    // A loaded machine may take long for the first frame: wait for the whole
    // strip, then make sure nothing more comes.
    MediaSamples::waitUntil([&] { return collector.deliveries.size() >= expected.size(); });
    collector.settle();
    ASSERT_EQ(collector.deliveries.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const Delivery &delivery = collector.deliveries[i];
        EXPECT_TRUE(delivery.onMainThread);
        EXPECT_TRUE(delivery.error.isNull());
        // ffprobe prints six decimals, so the times can agree no more closely than this.
        EXPECT_NEAR(delivery.record.value(QStringLiteral("time")).toDouble(), expected[i], 1e-6);
        EXPECT_DOUBLE_EQ(delivery.record.value(QStringLiteral("fps")).toDouble(), 25.0);
        const QImage image = delivery.record.value(QStringLiteral("image")).value<QImage>();
        EXPECT_EQ(image.size(), QSize(60, 60));
        EXPECT_EQ(image.format(), QImage::Format_ARGB32);
    }
    // The first thumbnail is ffmpeg's first frame at that size.
    const QImage reference = MediaSamples::referenceFrame(path, QSize(60, 60));
    EXPECT_LT(MediaSamples::meanDifference(collector.deliveries.front().record.value(QStringLiteral("image")).value<QImage>(),
                                           reference),
              8.0);
}

TEST(VideoThumbnailGenerate, HonoursTheTimeRange)
{
    const QString path = MediaSamples::video(VideoRecipe{});
    VideoThumbnailGenerate streamer;
    Collector collector;
    // Asking for the clip's own rate makes the step one sample. Frames 25 to 37 lie in the range;
    // the end at 1.5 falls between 1.48 and 1.52, so the count does not depend on whether the end
    // itself belongs to the range.
    streamer.exportFetchVideoThumbnailWithFilePath(path, 1.0f, 1.5f, 25, false, QSize(32, 24), collector.block());
    MediaSamples::waitUntil([&] { return collector.deliveries.size() >= 13u; });
    collector.settle();
    ASSERT_EQ(collector.deliveries.size(), 13u); // 1.00, 1.04, ... 1.48
    EXPECT_NEAR(collector.deliveries.front().record.value(QStringLiteral("time")).toDouble(), 1.0, 1e-6);
    EXPECT_NEAR(collector.deliveries.back().record.value(QStringLiteral("time")).toDouble(), 1.48, 1e-6);
}

TEST(VideoThumbnailGenerate, OriginalSizeFramesAreUpright)
{
    VideoRecipe recipe;
    recipe.rotateTag = 90;
    const QString path = MediaSamples::video(recipe);
    VideoThumbnailGenerate streamer;
    Collector collector;
    // With the original-size flag set, the 60 x 60 passed here must have no effect: the quarter
    // turn makes the 320 x 240 picture 240 x 320.
    streamer.exportFetchVideoThumbnailWithFilePath(path, 0, 0.3f, 8, true, QSize(60, 60), collector.block());
    MediaSamples::waitUntil([&] { return !collector.deliveries.empty(); });
    collector.settle();
    ASSERT_FALSE(collector.deliveries.empty());
    const QImage first = collector.deliveries.front().record.value(QStringLiteral("image")).value<QImage>();
    EXPECT_EQ(first.size(), QSize(240, 320));
    EXPECT_LT(MediaSamples::meanDifference(first, MediaSamples::referenceFrame(path)), 4.0);
}

TEST(VideoThumbnailGenerate, CancelFetchStopsTheStrip)
{
    VideoRecipe recipe;
    recipe.seconds = 8;
    recipe.withAudio = false;
    const QString path = MediaSamples::video(recipe);
    VideoThumbnailGenerate streamer;
    Collector collector;
    // 8 s at 25 a second is 200 full-size frames, so the strip is still far from done when the
    // first one arrives.
    streamer.exportFetchVideoThumbnailWithFilePath(path, 0, 0, 25, true, QSize(), collector.block());
    ASSERT_TRUE(MediaSamples::waitUntil([&] { return !collector.deliveries.empty(); }));
    streamer.cancelFetch();
    collector.settle();
    EXPECT_LT(collector.deliveries.size(), 100u); // of 200 frames
    // Counted after settling, not at the cancel, because deliveries already on their way may still
    // arrive.
    const size_t stopped = collector.deliveries.size();
    MediaSamples::spin(300);
    EXPECT_EQ(collector.deliveries.size(), stopped);

    // A streamer destroyed mid-strip delivers nothing more.
    Collector orphan;
    {
        VideoThumbnailGenerate shortLived;
        shortLived.exportFetchVideoThumbnailWithFilePath(path, 0, 0, 25, false, QSize(60, 60), orphan.block());
        ASSERT_TRUE(MediaSamples::waitUntil([&] { return !orphan.deliveries.empty(); }));
    }
    // Stricter than the cancel case: the count is taken right after the destructor, with no
    // settling, so a delivery still queued at that moment must be dropped too.
    const size_t atDestruction = orphan.deliveries.size();
    orphan.settle();
    EXPECT_EQ(orphan.deliveries.size(), atDestruction);
}

TEST(VideoThumbnailGenerate, SkipRuleAtThirtyToEightAndFfprobesTimes)
{
    VideoRecipe recipe;
    recipe.frameRate = 30;
    recipe.withAudio = false;
    const QString path = MediaSamples::video(recipe);
    const std::vector<double> frames = probedFrameTimes(path);
    ASSERT_EQ(frames.size(), 60u);

    VideoThumbnailGenerate streamer;
    Collector collector;
    streamer.exportFetchVideoThumbnailWithFilePath(path, 0, 0, 8, false, QSize(32, 24), collector.block());
    // A step of 3.75 samples: the sample counter reaches the next mark at
    // 0, 4, 8, 12, 15, 19, ...
    const std::vector<size_t> samples{0, 4, 8, 12, 15, 19, 23, 27, 30, 34, 38, 42, 45, 49, 53, 57};
    MediaSamples::waitUntil([&] { return collector.deliveries.size() >= samples.size(); });
    collector.settle();
    ASSERT_EQ(collector.deliveries.size(), samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        EXPECT_TRUE(collector.deliveries[i].onMainThread);
        // Marks are multiples of 3.75 taken up to a whole sample: 11.25 gives 12, but the fifth
        // mark is exactly 15 and stays, which is why the gap shrinks from 4 to 3 there.
        EXPECT_NEAR(collector.deliveries[i].record.value(QStringLiteral("time")).toDouble(), frames[samples[i]], 1e-6)
            << "delivery " << i;
    }
}
