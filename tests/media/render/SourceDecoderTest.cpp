// The export frame decoder on real clips: what it reads ahead, what a pick
// answers, the frames the preview shows with speed and reversal, the
// filtering seam, and clips that cannot be read.

#include "app/model/sources/ClipMediaTime.h"
#include "app/model/sources/OVImageSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/sources/OVVideoSource.h"
#include "app/render/SourceDecoder.h"
#include "app/render/SourceFrameFilter.h"
#include "tests/media/support/DecoderFrames.h"
#include "tests/media/support/MediaSamples.h"

#include <QtCore/QObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using quiblet::test::MediaSamples;
using quiblet::test::mediaFrame;
using quiblet::test::pickWhenReady;
using quiblet::test::VideoRecipe;

namespace {

// Pictures at or above this PSNR are taken as the same frame; below it, as different ones. The
// tests use it in both directions.
constexpr double kSameFramePsnr = 40.0;

QString clipFile(double seconds = 4, int frameRate = 30)
{
    VideoRecipe recipe;
    recipe.seconds = seconds;
    recipe.frameRate = frameRate;
    recipe.withAudio = false;
    return MediaSamples::video(recipe);
}

// `trackStart` moves the clip along its track without changing which media it shows. The decoder's
// buffered times and its picks are in track time, so a clip placed at 5 s is asked for 6 s to show
// its second 1.
std::shared_ptr<OVVideoSource> videoClip(const QString &path, double duration, double trim = 0, double speed = 1,
                                         bool rewind = false, double trackStart = 0)
{
    auto clip = OVVideoSource::init();
    clip->setDuration(duration);
    clip->setFilePath(path);
    clip->setTrimLocation(trim);
    clip->setSpeed(speed);
    clip->setIsRewind(rewind);
    clip->setTranstionStartTime(trackStart);
    clip->setParameter(OVSourceParameter::init());
    return clip;
}

// Counts the calls and marks what it hands back.
class CountingFilter : public SourceFrameFilter {
public:
    int pictures = 0;
    int frames = 0;
    qint32 lastLook = -1;
    QObject *lastView = nullptr;

    QImage filterPicture(const QImage &picture, qint32 filterType, const OVSource &) override
    {
        ++pictures;
        lastLook = filterType;
        // The left-right flip lets a test tell a filtered picture from the one it was made from by
        // looking at a single corner pixel.
        return picture.mirrored(true, false);
    }
    QImage filterFrame(const QImage &frame, qint32 filterType, const OVSource &, QObject *outputView) override
    {
        ++frames;
        lastLook = filterType;
        lastView = outputView;
        // The frame goes back unchanged, so `frames` and the last arguments are the trace a video
        // filter call leaves.
        return frame;
    }
};

bool waitForFrames(const SourceDecoder &decoder, int count)
{
    // A failed decoder ends the wait as well, so true does not prove that the frames are there;
    // callers look at the buffered times or the pick afterwards.
    return MediaSamples::waitUntil([&] { return decoder.bufferedFrameTimes().size() >= count || decoder.isFailed(); });
}

} // namespace

// Forward, the media time is trim + clipTime * speed: 2 + 1 * 2 = 4. Reversed, it counts back from
// the clip's end, trim + (duration - clipTime) * speed: 2 + (4 - 1) * 2 = 8, reaching the trim
// point 2 at clip time 4. Slow motion follows the same rule: 1 + (3 - 0.5) * 0.5 = 2.25.
TEST(SourceDecoder, MediaTimeFollowsTrimSpeedAndReversal)
{
    struct Row {
        double clipTime, trim, duration, speed;
        bool rewind;
        double media;
    };
    const Row rows[] = {
        {0, 0, 4, 1, false, 0},   {1.5, 0, 4, 1, false, 1.5}, {1, 2, 4, 1, false, 3},
        {1, 2, 4, 2, false, 4},   {0, 0, 4, 1, true, 4},      {1, 0, 4, 1, true, 3},
        {1, 2, 4, 2, true, 8},    {4, 2, 4, 2, true, 2},      {0.5, 1, 3, 0.5, true, 2.25},
    };
    for (const Row &row : rows) {
        EXPECT_DOUBLE_EQ(SourceDecoder::mediaTime(row.clipTime, row.trim, row.duration, row.speed, row.rewind), row.media)
            << row.clipTime << " " << row.trim << " " << row.speed << " " << row.rewind;
    }
}

TEST(SourceDecoder, ServingNoClip)
{
    SourceDecoder nothing;
    EXPECT_EQ(nothing.source(), nullptr);
    nothing.setOrbitIndex(2);
    EXPECT_EQ(nothing.orbitIndex(), 2);
    bool error = false;
    EXPECT_TRUE(nothing.pickThumbnailAtTime(1.0, &error, nullptr).isNull());
    EXPECT_TRUE(error);
    // Having no clip is not a failure: the pick raises the flag, but the decoder does not report
    // itself failed, unlike one whose file cannot be read.
    EXPECT_FALSE(nothing.isFailed());
    nothing.clean();

    // A sound clip is not served either.
    auto sound = OVSource::init();
    sound->setSourceType(OVSource::TypeAudio);
    SourceDecoder soundDecoder(30, sound, 0, 2);
    error = false;
    EXPECT_TRUE(soundDecoder.pickThumbnailAtTime(0, &error, nullptr).isNull());
    EXPECT_TRUE(error);
}

TEST(SourceDecoder, ReadsAheadTenFramesAndDropsStaleOnes)
{
    const QString path = clipFile();
    auto clip = videoClip(path, 4, 0, 1, false, 5.0); // shown on its track from 5 s
    // Reading starts 1 s into a clip placed at 5 s, so the first buffered frame carries track time
    // 6.0.
    SourceDecoder decoder(30, clip, 1.0, 4.0);
    ASSERT_TRUE(waitForFrames(decoder, 10));
    // Gives the reader time to go past its limit if it did not stop at a full buffer.
    MediaSamples::spin(200);
    QList<double> times = decoder.bufferedFrameTimes();
    ASSERT_EQ(times.size(), SourceDecoder::kMaxBufferedFrames); // no more while full
    for (int i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], 6.0 + i / 30.0, 1e-6);

    // The pick of 6.11 s (frame 3 at 6.1 s) drops the frames more than two
    // intervals older; the match stays; reading goes on.
    bool error = true;
    const QImage picked = decoder.pickThumbnailAtTime(6.11, &error, nullptr);
    EXPECT_FALSE(error);
    EXPECT_GT(MediaSamples::psnr(picked, mediaFrame(path, 1.1, 30)), kSameFramePsnr);
    // Waits for a frame later than frame 9, the last one of the first fill. It can come only after
    // the pick has made room, which shows that dropping frames wakes the reader again.
    ASSERT_TRUE(MediaSamples::waitUntil([&] { return decoder.bufferedFrameTimes().last() > 6.0 + 9.5 / 30; }));
    times = decoder.bufferedFrameTimes();
    // Two intervals before 6.11 is about 6.043, so the frames at 6.0 and 6.033 are gone and the
    // one at 6.067 is now first.
    EXPECT_NEAR(times.first(), 6.0 + 2 / 30.0, 1e-6);

    // Too far from every buffered frame: none yet, with the flag.
    error = false;
    // With frame 2 first and at most ten frames held, the buffer ends near frame 11, far from the
    // 30.5 asked for here. The pick must not hand out its nearest frame regardless.
    EXPECT_TRUE(decoder.pickThumbnailAtTime(6.0 + 30.5 / 30, &error, nullptr).isNull());
    EXPECT_TRUE(error);

    decoder.clean();
    EXPECT_TRUE(decoder.bufferedFrameTimes().isEmpty());
    // Frames still being read when `clean` was called would show up here; the buffer has to stay
    // empty, not just be emptied once.
    MediaSamples::spin(100);
    EXPECT_TRUE(decoder.bufferedFrameTimes().isEmpty());
}

TEST(SourceDecoder, FramesAreThoseThePreviewShows)
{
    // The frame the preview shows at a clip's media time: the last one at
    // or before it (frames of the 4 s, 30 fps file at k / 30), where a time
    // computed for a frame's own instant picks that frame.
    const QString path = clipFile();
    // The small addend absorbs rounding, so a time computed as k / 30 does not fall to frame k -
    // 1. The clamp holds times outside the file on its first or last frame: 4.1 s would be frame
    // 123 and becomes 119.
    const auto shownFrame = [](double media) { return std::clamp(int(std::floor(media * 30 + 1e-4)), 0, 119); };
    struct Row {
        double trim, speed;
        bool rewind;
        double duration;
    };
    // The row with trim 2.5 and duration 2.0 runs to 4.5 s of a 4 s file, so its late picks must
    // repeat the last frame.
    const Row rows[] = {{0, 1, false, 1.5}, {0.5, 2, false, 1.5}, {0, 1, true, 1.5},
                        {0.5, 1.5, true, 1.5}, {2.5, 1, false, 2.0}, {0.2, 0.5, false, 1.5}};
    for (const Row &row : rows) {
        auto clip = videoClip(path, row.duration, row.trim, row.speed, row.rewind);
        SourceDecoder decoder(30, clip, 0, row.duration);
        // Steps of seven frames make each pick skip some buffered frames, so the decoder has to
        // drop them and read on. Times only grow, as they do in an export, because dropped frames
        // are not kept for a step back.
        for (int i = 0; i <= int(row.duration * 30); i += 7) {
            // The writer's times: frame numbers over the rate.
            const double time = i / 30.0;
            const QImage ours = pickWhenReady(decoder, time);
            // The expected frame comes from `ClipMediaTime`, not from the decoder's own
            // `mediaTime`, so the test fails if the two ever disagree.
            const int expected = shownFrame(ClipMediaTime::mediaTimeOf(*clip, time));
            EXPECT_GT(MediaSamples::psnr(ours, MediaSamples::numberedFrame(path, expected)), kSameFramePsnr)
                << "speed " << row.speed << " rewind " << row.rewind << " trim " << row.trim << " frame " << i;
        }
    }
}

TEST(SourceDecoder, APickMeetsTheFrameOfItsOwnTime)
{
    // At speed 2 the frame of 1/30 s is media frame 2; the frame of 0 s,
    // buffered before it, is not taken for it.
    const QString path = clipFile();
    auto clip = videoClip(path, 1, 0, 2);
    SourceDecoder decoder(30, clip, 0, 1);
    // Both the frame of 0 s and that of 1/30 s have to be buffered, or the pick would have no
    // wrong neighbour to choose.
    ASSERT_TRUE(waitForFrames(decoder, 2));
    bool error = true;
    const QImage picked = decoder.pickThumbnailAtTime(1 / 30.0, &error, nullptr);
    EXPECT_FALSE(error);
    EXPECT_GT(MediaSamples::psnr(picked, MediaSamples::numberedFrame(path, 2)), kSameFramePsnr);
    // Shows that the two frames really differ by this measure, so the match above means something.
    EXPECT_LT(MediaSamples::psnr(picked, MediaSamples::numberedFrame(path, 0)), kSameFramePsnr);
}

TEST(SourceDecoder, FramesAreFilteredOnlyForALookOrAnAdjustment)
{
    const QString path = clipFile(2);
    // NaN compares unequal to every number, zero included, and the row using it expects the value
    // to count as an adjustment.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char *name;
        bool supportsFilter;
        qint32 look;
        double hue, contrast;
        bool filtered;
    };
    const Row rows[] = {
        {"nothing set", true, 0, 0, 0, false},         {"a look", true, 7, 0, 0, true},
        {"a hue", true, 0, 0.2, 0, true},              {"a contrast", true, 0, 0, -0.1, true},
        {"not a number", true, 0, nan, 0, true},       {"filters not allowed", false, 7, 0.2, 0, false},
    };
    // Serves only as an identity: the test compares its address to see that the view given to a
    // pick reaches the filter.
    QObject view;
    for (const Row &row : rows) {
        auto clip = videoClip(path, 2);
        // This permission outranks the settings below it: the last row sets both a look and a hue
        // and still expects no filter call.
        clip->parameter()->setIsSupportFilter(row.supportsFilter);
        clip->parameter()->setFilterType(row.look);
        clip->parameter()->setHue(row.hue);
        clip->parameter()->setContrast(row.contrast);
        auto filter = std::make_shared<CountingFilter>();
        SourceDecoder decoder(30, clip, 0, 2, filter);
        EXPECT_FALSE(pickWhenReady(decoder, 0, &view).isNull()) << row.name;
        EXPECT_FALSE(pickWhenReady(decoder, 1 / 30.0, &view).isNull()) << row.name;
        // Two frames are handed out and two calls are expected, although the decoder reads further
        // ahead. Filtering therefore belongs to the pick, which also knows the output view, and
        // not to the reading.
        EXPECT_EQ(filter->frames, row.filtered ? 2 : 0) << row.name;
        EXPECT_EQ(filter->pictures, 0) << row.name;
        if (row.filtered) {
            EXPECT_EQ(filter->lastLook, row.look) << row.name;
            EXPECT_EQ(filter->lastView, &view) << row.name;
        }
    }
    // Without a filter the frames are handed out as read.
    auto clip = videoClip(path, 2);
    clip->parameter()->setFilterType(3);
    SourceDecoder plain(30, clip, 0, 2);
    EXPECT_GT(MediaSamples::psnr(pickWhenReady(plain, 0), mediaFrame(path, 0, 30)), kSameFramePsnr);
}

TEST(SourceDecoder, APictureClipIsFilteredOnceAndAlwaysAnswers)
{
    QImage picture(40, 30, QImage::Format_ARGB32);
    picture.fill(Qt::yellow);
    // One blue corner in a yellow picture marks its orientation. Mirrored, the 40-pixel row
    // carries it from x = 0 to x = 39, where the picks look for it.
    picture.setPixelColor(0, 0, Qt::blue);
    const QString path = MediaSamples::folder() + QStringLiteral("/still.png");
    ASSERT_TRUE(picture.save(path));
    auto still = OVImageSource::init();
    still->setSourceType(OVSource::TypePicture);
    still->setFilePath(path);
    still->setParameter(OVSourceParameter::init());
    still->parameter()->setFilterType(4);

    auto filter = std::make_shared<CountingFilter>();
    SourceDecoder decoder(30, still, 0, 3, filter);
    // The filter has already run when the constructor returns, before any pick, so later changes
    // to the clip's look do not reach this decoder.
    EXPECT_EQ(filter->pictures, 1);
    EXPECT_EQ(filter->lastLook, 4);
    // The last time lies far past the 3 s given to the decoder: a still has no frames to run out
    // of and gives the same picture for any time.
    for (double time : {0.0, 1.0, 17.5}) {
        bool error = true;
        const QImage answer = decoder.pickThumbnailAtTime(time, &error, nullptr);
        EXPECT_FALSE(error);
        EXPECT_EQ(answer.pixelColor(39, 0), QColor(Qt::blue)); // the filtered picture
    }
    EXPECT_EQ(filter->pictures, 1);
    EXPECT_EQ(filter->frames, 0);

    // A look the clip may not use is passed as none.
    still->parameter()->setIsSupportFilter(false);
    SourceDecoder unlooked(30, still, 0, 3, filter);
    // The look is still 4 in the clip's parameter; the filter receives 0 because the permission
    // was taken away before this decoder was built. The picture still goes through the filter,
    // unlike a video frame under the same setting.
    EXPECT_EQ(filter->lastLook, 0);

    // A picture that cannot be loaded answers none, without the flag, and
    // the decoder counts as failed.
    auto missing = OVImageSource::init();
    missing->setSourceType(OVSource::TypePicture);
    missing->setFilePath(MediaSamples::folder() + QStringLiteral("/no-picture.png"));
    SourceDecoder gone(30, missing, 0, 3);
    bool error = true;
    EXPECT_TRUE(gone.pickThumbnailAtTime(0, &error, nullptr).isNull());
    // Differs from a video clip that cannot be read, whose picks do raise the flag. A caller must
    // check `isFailed` to notice a lost picture.
    EXPECT_FALSE(error);
    EXPECT_TRUE(gone.isFailed());
    EXPECT_FALSE(decoder.isFailed());
}

TEST(SourceDecoder, AnUnreadableClipFails)
{
    const QString good = clipFile();
    struct Row {
        const char *name;
        QString path;
        double videoStart;
        double trim = 0;
    };
    const Row rows[] = {
        {"missing", MediaSamples::folder() + QStringLiteral("/nowhere.mp4"), 0},
        {"not a movie", MediaSamples::file(QStringLiteral("letters.mp4"), QByteArray("dear clip\n").repeated(300)), 0},
        {"truncated", MediaSamples::truncatedCopy(good, 0.5, QStringLiteral("half.mp4")), 0},
        {"missing, late in the clip", MediaSamples::folder() + QStringLiteral("/nowhere.mp4"), 30},
    };
    for (const Row &row : rows) {
        // The clip claims 60 s whatever its file holds, so the row starting at 30 s lies inside
        // the clip and fails because of the file alone.
        auto clip = videoClip(row.path, 60, row.trim);
        SourceDecoder decoder(30, clip, row.videoStart, 60);
        // Failure is found while reading in the background, so it has to be waited for; right
        // after construction the decoder may not know of it yet.
        ASSERT_TRUE(MediaSamples::waitUntil([&] { return decoder.isFailed(); }, 20000)) << row.name;
        bool error = false;
        EXPECT_TRUE(decoder.pickThumbnailAtTime(row.videoStart, &error, nullptr).isNull()) << row.name;
        EXPECT_TRUE(error) << row.name;
        EXPECT_TRUE(decoder.bufferedFrameTimes().isEmpty()) << row.name;
    }
}

TEST(SourceDecoder, ReadsPastTheMediaGiveItsLastFrame)
{
    // A clip longer than its file, and one trimmed past the end of its
    // (replaced, shorter) file: the preview shows the file's last frame.
    const QString path = clipFile(2);
    struct Row {
        const char *what;
        double duration, trim, start;
    };
    // The file ends at 2 s. The first row starts reading at 2.5 s and the second at media time 5
    // s, so neither decoder has a frame at or after its start to begin with.
    const Row rows[] = {{"longer than its file", 3, 0, 2.5}, {"trimmed past its media", 60, 5, 0}};
    for (const Row &row : rows) {
        auto clip = videoClip(path, row.duration, row.trim);
        SourceDecoder decoder(30, clip, row.start, row.duration);
        // Asks for the very first time the decoder serves, so no earlier pick can have left a
        // frame to fall back on.
        const QImage late = pickWhenReady(decoder, row.start);
        EXPECT_FALSE(decoder.isFailed()) << row.what;
        // A 2 s file at 30 fps has frames 0 to 59, so 59 is its last.
        EXPECT_GT(MediaSamples::psnr(late, MediaSamples::numberedFrame(path, 59)), kSameFramePsnr) << row.what;
    }
}
