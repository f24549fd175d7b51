// The seeker's reduced pictures against ffmpeg's own scaled frames, and
// decoding ahead against a seeker that never does: the same frame for
// every time, forwards, backwards and past the end, at full size and
// reduced; pictures handed back for their memory.

#include "platform/media/VideoFrameSeeker.h"
#include "tests/media/support/MediaSamples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using platform::media::VideoFrameSeeker;
using quiblet::test::MediaSamples;
using quiblet::test::VideoRecipe;

namespace {

// Lossy video and two scalers: small differences are expected, a wrong
// turn or a wrong frame gives tens.
constexpr double kSamePicture = 6.0;
constexpr double kOtherPicture = 15.0;

std::unique_ptr<VideoFrameSeeker> openSeeker(const QString &path)
{
    auto opened = VideoFrameSeeker::open(path, 1);
    return opened ? std::move(opened.value()) : nullptr;
}

} // namespace

TEST(VideoFrameSeeker, ReducedPicturesMatchFfmpegsScaledFrame)
{
    const struct {
        const char *name;
        int rotateTag;
        QSize fitInside;
        QSize expected;
    } rows[] = {
        {"no size: as stored", 0, {}, {320, 240}},
        {"room to spare: never enlarged", 0, {640, 480}, {320, 240}},
        {"exactly its size", 0, {320, 240}, {320, 240}},
        {"half each way", 0, {160, 120}, {160, 120}},
        {"the narrower side rules", 0, {160, 200}, {160, 120}},
        {"between sixteenths: the next one up", 0, {150, 240}, {160, 120}},
        {"a sliver keeps one sixteenth", 0, {1, 1}, {20, 15}},
        {"a quarter turn: the upright size", 90, {120, 160}, {120, 160}},
        {"a quarter turn with room to spare", 270, {1000, 1000}, {240, 320}},
        {"a half turn", 180, {160, 120}, {160, 120}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        VideoRecipe recipe;
        recipe.withAudio = false;
        recipe.rotateTag = row.rotateTag;
        const QString path = MediaSamples::video(recipe);
        ASSERT_FALSE(path.isEmpty());
        auto seeker = openSeeker(path);
        ASSERT_NE(seeker, nullptr);
        ASSERT_TRUE(seeker->moveTo(0));
        EXPECT_EQ(seeker->imageSize(row.fitInside), row.expected);
        const QImage picture = seeker->image(row.fitInside);
        ASSERT_EQ(picture.size(), row.expected);
        const QImage reference = MediaSamples::referenceFrame(path, row.expected);
        ASSERT_EQ(reference.size(), row.expected);
        EXPECT_LT(MediaSamples::meanDifference(picture, reference), kSamePicture);
        EXPECT_GT(MediaSamples::meanDifference(picture.transformed(QTransform().rotate(180)), reference),
                  kOtherPicture)
            << "the check tells a wrong turn";
        // Asking at full size afterwards converts the same frame again.
        EXPECT_EQ(seeker->image().size(), seeker->imageSize());
    }
}

TEST(VideoFrameSeeker, FramesDecodedAheadChangeNoAnswer)
{
    VideoRecipe recipe;
    recipe.seconds = 5;
    recipe.withAudio = false;
    const QString path = MediaSamples::video(recipe);
    ASSERT_FALSE(path.isEmpty());
    // 25 frames a second: frame n at n / 25.
    const double times[] = {0,    0.04, 0.08, 0.1,  0.1, 0.13, 0.5,  0.52, 2.6, 2.64, 1.0,
                            1.04, 1.08, 4.5,  4.52, 4.6, 9.0,  9.04, 0.0,  0.2, 3.0, 3.04};
    // Frames ahead are converted at the size asked for last: the same
    // pictures whether that size stays or changes from frame to frame.
    const struct {
        const char *name;
        QSize sizes[2];
    } rows[] = {
        {"at full size", {QSize(), QSize()}},
        {"reduced", {QSize(160, 120), QSize(160, 120)}},
        {"alternating", {QSize(160, 120), QSize()}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        auto plain = openSeeker(path);
        auto ahead = openSeeker(path);
        ASSERT_NE(plain, nullptr);
        ASSERT_NE(ahead, nullptr);
        int step = 0;
        for (const double time : times) {
            SCOPED_TRACE(time);
            const QSize fit = row.sizes[step++ % 2];
            ASSERT_TRUE(plain->moveTo(time));
            ASSERT_TRUE(ahead->moveTo(time));
            EXPECT_DOUBLE_EQ(ahead->frameTime(), plain->frameTime());
            const double last = std::floor((recipe.seconds - 0.04) * 25 + 0.5) / 25;
            EXPECT_NEAR(plain->frameTime(), std::min(std::floor(time * 25 + 1e-6) / 25, last), 1e-6);
            EXPECT_EQ(ahead->image(fit), plain->image(fit));
            int decoded = 0;
            while (ahead->decodeAhead(3)) ++decoded;
            EXPECT_LE(ahead->framesAhead(), 3);
            EXPECT_LE(decoded, 3);
        }
    }
}

// A picture handed back while its holder still has it is never written
// into; once let go, the next conversion reuses its memory, and every
// picture is still the frame of its time.
TEST(VideoFrameSeeker, RecycledPicturesAreReusedOnlyOnceLetGo)
{
    VideoRecipe recipe;
    recipe.withAudio = false;
    const QString path = MediaSamples::video(recipe);
    ASSERT_FALSE(path.isEmpty());
    auto seeker = openSeeker(path);
    auto plain = openSeeker(path);
    ASSERT_NE(seeker, nullptr);
    ASSERT_NE(plain, nullptr);
    const auto frameAt = [&](VideoFrameSeeker &reader, double time) {
        EXPECT_TRUE(reader.moveTo(time));
        return reader.image();
    };

    QImage first = frameAt(*seeker, 0.0);
    const QImage kept = first.copy();
    seeker->recycle(first);
    const QImage second = frameAt(*seeker, 1.0);
    EXPECT_EQ(first, kept);
    EXPECT_NE(second.constBits(), first.constBits());
    EXPECT_EQ(second, frameAt(*plain, 1.0));

    const uchar *memory = first.constBits();
    first = QImage();
    const QImage third = frameAt(*seeker, 1.5);
    EXPECT_EQ(third.constBits(), memory);
    EXPECT_EQ(third, frameAt(*plain, 1.5));
    EXPECT_EQ(second, frameAt(*plain, 1.0));
}
