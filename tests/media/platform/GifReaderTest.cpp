/*
 * Checks the GIF reader against two outside answers: ffprobe's packet durations for the timing and
 * ffmpeg's decoded PNG files for the pixels. The samples are made with a known number of frames
 * and rate, so the counts are held against those as well. Reading with true gives pictures and
 * delays, reading with false the same delays without pictures.
 */
#include "platform/media/GifReader.h"
#include "tests/media/support/MediaSamples.h"

#include <QtCore/QJsonArray>

#include <gtest/gtest.h>

using platform::media::GifReader;
using quiblet::test::MediaSamples;

TEST(GifReader, FrameCountAndDurationMatchFfprobe)
{
    struct Row {
        int frames;
        int rate;
    };
    // A single frame carries no delay and 100 per second writes 0.01 s:
    // both are shown for 0.1 s.
    for (const Row &row : {Row{10, 10}, Row{7, 25}, Row{1, 5}, Row{4, 100}}) {
        const QString path = MediaSamples::gif(row.frames, row.rate);
        ASSERT_FALSE(path.isEmpty());
        const QJsonArray packets =
            MediaSamples::probe(path, {QStringLiteral("-show_packets")}).value(QStringLiteral("packets")).toArray();
        double probedTotal = 0;
        for (const QJsonValue packet : packets)
            probedTotal += packet.toObject().value(QStringLiteral("duration_time")).toString().toDouble();

        auto animation = GifReader::read(path, true);
        ASSERT_TRUE(animation.ok()) << animation.error().message().toStdString();
        EXPECT_EQ(animation->frameCount(), packets.size());
        EXPECT_EQ(animation->frameCount(), row.frames);
        // The tolerance covers rounding in the sums and nothing more. Row{4, 100} must come to 4 *
        // 0.1 = 0.4 s, not 0.04 s.
        EXPECT_NEAR(animation->totalDuration(), probedTotal, 1e-9);
        ASSERT_EQ(animation->frames.size(), row.frames);
        for (const QImage &frame : animation->frames) EXPECT_EQ(frame.size(), QSize(64, 48));

        auto delaysOnly = GifReader::read(path, false);
        ASSERT_TRUE(delaysOnly.ok());
        EXPECT_TRUE(delaysOnly->frames.isEmpty());
        EXPECT_EQ(delaysOnly->delays, animation->delays);
    }
}

TEST(GifReader, FramesMatchFfmpegsDecoding)
{
    const QString path = MediaSamples::gif(10, 10);
    auto animation = GifReader::read(path, true);
    ASSERT_TRUE(animation.ok());
    // ffmpeg fills in %02d itself and writes one PNG per frame, counting from 1.
    const QString out = MediaSamples::folder() + QStringLiteral("/gif_frame_%02d.png");
    ASSERT_TRUE(MediaSamples::ffmpeg({QStringLiteral("-i"), path, out}));
    for (int index : {0, 4, 9}) {
        // Frame indexes start at 0 and the files at 1: index 4 is read from gif_frame_05.png.
        const QImage reference(MediaSamples::folder() + QStringLiteral("/gif_frame_%1.png").arg(index + 1, 2, 10, QLatin1Char('0')));
        EXPECT_LT(MediaSamples::meanDifference(animation->frames.at(index), reference), 1.0) << index;
    }
    // The first and last frames differ by more than the limit used above, so that limit can tell a
    // wrong frame.
    EXPECT_GT(MediaSamples::meanDifference(animation->frames.at(0), animation->frames.at(9)), 1.0);
}
