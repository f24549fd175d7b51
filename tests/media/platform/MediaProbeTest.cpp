/*
 * Compares what the probe reports about generated files with ffprobe's account of the same files,
 * and fixes how rotation angles map to orientation codes. The parameterised test runs over the
 * four quarter turns, and another covers files that have sound or pictures but not both. The
 * orientation test needs no media: it turns a tiny image with one red corner and looks for where
 * that corner ends up.
 */
#include "platform/media/MediaOrientation.h"
#include "platform/media/MediaProbe.h"
#include "tests/media/support/MediaSamples.h"

#include <QtCore/QJsonArray>

#include <gtest/gtest.h>

using platform::media::MediaOrientation;
using platform::media::MediaProbe;
using quiblet::test::MediaSamples;
using quiblet::test::VideoRecipe;

namespace {

// ffprobe's "rotation" of the display matrix (counter-clockwise), 0 without one.
int probedRotation(const QJsonObject &stream)
{
    // Side data of other kinds has no "rotation" key and is passed over; the first entry that has
    // one decides.
    for (const QJsonValue side : stream.value(QStringLiteral("side_data_list")).toArray()) {
        const QJsonObject entry = side.toObject();
        if (entry.contains(QStringLiteral("rotation"))) return entry.value(QStringLiteral("rotation")).toInt();
    }
    return 0;
}

// The tag goes into the sample's recipe; the code is what the probed clockwise angle must map to.
struct RotationRow {
    int rotateTag;
    int expectedCode;
};

// Empty on purpose: it gives TEST_P the parameter type.
class MediaProbeRotation : public testing::TestWithParam<RotationRow> {};

} // namespace

TEST_P(MediaProbeRotation, MatchesFfprobe)
{
    VideoRecipe recipe;
    recipe.rotateTag = GetParam().rotateTag;
    const QString path = MediaSamples::video(recipe);
    ASSERT_FALSE(path.isEmpty());

    auto info = MediaProbe::probe(path);
    ASSERT_TRUE(info.ok()) << info.error().message().toStdString();
    const QJsonObject stream = MediaSamples::probedVideoStream(path);
    const int ffprobeRotation = probedRotation(stream);

    EXPECT_NEAR(info->duration, MediaSamples::probedDuration(path), 1e-3);
    EXPECT_TRUE(info->hasVideo);
    EXPECT_TRUE(info->hasAudio);
    EXPECT_DOUBLE_EQ(info->frameRate, 25.0);
    // ffprobe's width and height describe the picture as stored, before any turn, so they are the
    // measure for naturalSize.
    const QSize stored(stream.value(QStringLiteral("width")).toInt(), stream.value(QStringLiteral("height")).toInt());
    EXPECT_EQ(info->naturalSize, stored);
    // ffprobe names the counter-clockwise angle; ours turns the other way.
    int clockwise = -ffprobeRotation;
    // Both signs name the same half turn, and the probe is expected to report the positive one.
    // With tag 90, ffprobe says 90, the clockwise angle is -90 and the code is 2.
    if (clockwise == -180) clockwise = 180;
    EXPECT_EQ(info->rotation, clockwise);
    // A quarter turn swaps the sides, 320x240 becoming 240x320. The remainder keeps its sign, -90
    // % 180 being -90, so comparing with 0 works for both directions.
    EXPECT_EQ(info->displaySize, (ffprobeRotation % 180 == 0) ? stored : stored.transposed());
    EXPECT_EQ(MediaOrientation::codeForRotation(info->rotation), GetParam().expectedCode);
}

// The remuxed "rotate" tag N gives ffprobe's rotation N; the codes follow
// the clockwise angle: 0 -> 3, 90 -> 1, 180 -> 4, -90 -> 2.
INSTANTIATE_TEST_SUITE_P(Rotations, MediaProbeRotation,
                         testing::Values(RotationRow{0, 3}, RotationRow{90, 2}, RotationRow{180, 4}, RotationRow{270, 1}));

TEST(MediaProbe, SoundOnlyAndSilentFiles)
{
    const QString tone = MediaSamples::audio(1.5);
    auto sound = MediaProbe::probe(tone);
    ASSERT_TRUE(sound.ok());
    EXPECT_FALSE(sound->hasVideo);
    EXPECT_TRUE(sound->hasAudio);
    EXPECT_TRUE(sound->displaySize.isEmpty());
    EXPECT_NEAR(sound->duration, MediaSamples::probedDuration(tone), 1e-3);

    VideoRecipe mute;
    mute.withAudio = false;
    auto silent = MediaProbe::probe(MediaSamples::video(mute));
    ASSERT_TRUE(silent.ok());
    EXPECT_TRUE(silent->hasVideo);
    EXPECT_FALSE(silent->hasAudio);
}

TEST(MediaOrientation, TurnsByCode)
{
    // The sides differ, so a quarter turn shows in the size, and the single red pixel then tells
    // its direction.
    QImage image(4, 2, QImage::Format_ARGB32);
    image.fill(Qt::black);
    image.setPixel(0, 0, qRgb(255, 0, 0)); // red marks the top-left corner
    const QRgb red = qRgb(255, 0, 0);

    EXPECT_EQ(MediaOrientation::turned(image, MediaOrientation::Up), image);
    const QImage right = MediaOrientation::turned(image, MediaOrientation::Right); // clockwise
    ASSERT_EQ(right.size(), QSize(2, 4));
    // Clockwise, (x, y) goes to (height - 1 - y, x): from (0, 0) to (1, 0), the top-right corner.
    EXPECT_EQ(right.pixel(1, 0), red);
    const QImage left = MediaOrientation::turned(image, MediaOrientation::Left); // counter-clockwise
    ASSERT_EQ(left.size(), QSize(2, 4));
    // Counter-clockwise, (x, y) goes to (y, width - 1 - x): from (0, 0) to (0, 3), the bottom-left
    // corner.
    EXPECT_EQ(left.pixel(0, 3), red);
    const QImage down = MediaOrientation::turned(image, MediaOrientation::Down);
    ASSERT_EQ(down.size(), QSize(4, 2));
    EXPECT_EQ(down.pixel(3, 1), red);
    // An unknown code turns like code 1; upright() leaves odd angles alone.
    EXPECT_EQ(MediaOrientation::turned(image, MediaOrientation::Unknown), right);
    EXPECT_EQ(MediaOrientation::upright(image, 45), image);
    EXPECT_EQ(MediaOrientation::codeForRotation(-180), MediaOrientation::Down);
    EXPECT_EQ(MediaOrientation::codeForRotation(45), MediaOrientation::Unknown);
}
