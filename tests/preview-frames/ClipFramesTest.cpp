// The frame a track shows is the one with the largest presentation time at
// or before the clip's media time, checked against ffmpeg's own extract of
// that frame: frame rates 24, 25 and 30, speeds 0.5, 1 and 2, reversed, and
// times just before the next frame (where "nearest" would pick that one).

#include "tests/media/support/MediaSamples.h"
#include "tests/preview-frames/FrameTestSupport.h"

#include "app/model/sources/ClipMediaTime.h"
#include "app/preview/ClipFramePlayer.h"
#include "app/preview/PixovaViewSet.h"
#include "app/render/gpu/GPUFilterManager.h"
#include "app/render/gpu/VAPixovaMovie.h"
#include "app/render/gpu/VAPixovaView.h"
#include "platform/gpu/ProcessingQueue.h"

#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <utility>

namespace preview_frames_test {
namespace {

using quiblet::test::MediaSamples;

struct FrameRow {
    const char *name;
    int fps;
    double speed;
    double trim;
    bool reversed;
    double elapsed; // playhead time since the clip's start (s)
};

// The frame number ffmpeg gives the largest presentation time <= m.
int frameIndexAt(double mediaTime, int fps) { return int(std::floor(mediaTime * fps + 1e-6)); }

class ClipFrames : public testing::TestWithParam<FrameRow> {};

TEST_P(ClipFrames, ShowTheLastFrameAtOrBeforeTheMediaTime)
{
    const FrameRow &row = GetParam();
    const QString path = makeClip(row.fps);
    ASSERT_FALSE(path.isEmpty());
    const double start = 2.0;
    const double duration = 1.2;
    TrackWindow window;
    window.setClips(0, {videoClip(path, start, duration, row.speed, row.trim, row.reversed)});
    ASSERT_TRUE(window.showAt(start + row.elapsed));

    const double mediaTime = ClipMediaTime::mediaTime(row.elapsed, duration, row.speed, row.trim, row.reversed);
    const int index = frameIndexAt(mediaTime, row.fps);
    const QImage reference = MediaSamples::numberedFrame(path, index);
    ASSERT_FALSE(reference.isNull());
    const QImage shown = window.composite().convertToFormat(QImage::Format_RGB32);
    EXPECT_GE(MediaSamples::psnr(shown, reference.convertToFormat(QImage::Format_RGB32)), 35.0)
        << "media time " << mediaTime << ", frame " << index;
    // The neighbour frames differ: the check tells the right frame from them.
    EXPECT_LT(MediaSamples::psnr(shown, MediaSamples::numberedFrame(path, index + 1).convertToFormat(QImage::Format_RGB32)),
              35.0);
    EXPECT_TRUE(TrackWindow::saveScreenshot(shown, QStringLiteral("clip-frame-%1").arg(QString::fromLatin1(row.name))));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClipFrames,
    testing::Values(
        // m = 1 + 0.7 / 24: most of a frame past frame 24, still frame 24.
        FrameRow{"Fps24Speed1LateInAFrame", 24, 1.0, 1.0, false, 0.7 / 24},
        FrameRow{"Fps25Speed1OnAFrame", 25, 1.0, 0.0, false, 0.4},
        FrameRow{"Fps30Speed1JustBeforeTheNext", 30, 1.0, 0.5, false, 0.33 - 0.001},
        // Half speed: m = 0.5 x 1.07 = 0.535, frame 13 at 25 fps (13.375).
        FrameRow{"Fps25SpeedHalf", 25, 0.5, 0.0, false, 1.07},
        FrameRow{"Fps24SpeedHalfWithTrim", 24, 0.5, 1.0, false, 0.9},
        // Double speed with trim 1 s: m = 1 + 2 x 0.52 = 2.04, frame 61 at 30 fps.
        FrameRow{"Fps30SpeedTwoWithTrim", 30, 2.0, 1.0, false, 0.52},
        FrameRow{"Fps24SpeedTwo", 24, 2.0, 0.0, false, 0.81},
        // Reversed: m = trim + (duration - e) x speed.
        FrameRow{"Fps25ReversedAtTheStart", 25, 1.0, 0.5, true, 0.0},
        FrameRow{"Fps30ReversedLate", 30, 1.0, 0.0, true, 1.05},
        FrameRow{"Fps24ReversedSpeedTwo", 24, 2.0, 0.0, true, 0.3}),
    [](const auto &row) { return std::string(row.param.name); });

// One clip's player answers a run of times: forward steps decode on, a step
// back seeks, the same time again draws the same frame again, and only the
// newest of times asked for without waiting is shown.
TEST(ClipFrameRun, FollowsEveryKindOfTimeChange)
{
    const QString path = makeClip(25);
    ASSERT_FALSE(path.isEmpty());
    TrackWindow window;
    window.setClips(0, {videoClip(path, 0, 3)});
    const auto expectFrame = [&](int index) {
        const QImage shown = window.composite().convertToFormat(QImage::Format_RGB32);
        EXPECT_GE(MediaSamples::psnr(shown, MediaSamples::numberedFrame(path, index).convertToFormat(QImage::Format_RGB32)),
                  35.0)
            << "frame " << index;
    };
    const struct {
        double time;
        int frame;
    } steps[] = {{0.0, 0}, {0.05, 1}, {0.09, 2}, {1.5, 37}, {0.3, 7}, {0.3, 7}, {2.96, 74}, {3.0, 74}};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.time);
        ASSERT_TRUE(window.showAt(step.time));
        expectFrame(step.frame);
    }

    PlayPixovaView &track = window.track();
    for (double t : {0.5, 2.2, 0.8, 1.9}) track.setCurrentTime(t);
    ASSERT_TRUE(window.showAt(1.23));
    expectFrame(30);
}

// Twenty times asked of a 1080p clip's player without waiting: requests
// still waiting give way to newer ones, so fewer than twenty are answered,
// the last one among them, and the frame shown is the last time's.
TEST(ClipFrameRun, TheNewestOfTwentySeeksWinsOnA1080pClip)
{
    quiblet::test::VideoRecipe recipe;
    recipe.seconds = 3;
    recipe.size = QSize(1920, 1080);
    recipe.frameRate = 30;
    recipe.withAudio = false;
    const QString path = MediaSamples::video(recipe);
    ASSERT_FALSE(path.isEmpty());
    TrackWindow window;
    window.setClips(0, {videoClip(path, 0, 3)});
    ASSERT_TRUE(window.showAt(0));
    ClipFramePlayer *player = window.track().firstSet().player();
    ASSERT_NE(player, nullptr);
    std::vector<quint64> answered;
    QObject::connect(player, &ClipFramePlayer::seekFinished, player, [&](quint64 serial) { answered.push_back(serial); });

    // Nineteen times scattered back and forth, then one inside frame 66.
    for (int i = 1; i < 20; ++i) player->seekToTime(0.02 + 0.14 * ((i * 7) % 20));
    const double lastTime = 2.21;
    const quint64 last = player->seekToTime(lastTime);
    player->waitUntilAnswered();
    ASSERT_TRUE(MediaSamples::waitUntil([&] { return !answered.empty() && answered.back() == last; }, 10000));
    QCoreApplication::processEvents();

    EXPECT_LT(answered.size(), 20u);
    EXPECT_EQ(player->answeredSeek(), last);
    ASSERT_TRUE(player->shownFrameTime().has_value());
    const int index = frameIndexAt(lastTime, recipe.frameRate);
    EXPECT_NEAR(*player->shownFrameTime(), double(index) / recipe.frameRate, 1e-3);
    const QImage reference = MediaSamples::numberedFrame(path, index);
    ASSERT_FALSE(reference.isNull());
    EXPECT_GE(MediaSamples::psnr(player->shownFrame().convertToFormat(QImage::Format_RGB32),
                                 reference.convertToFormat(QImage::Format_RGB32)),
              35.0);
}

// A clip twice the canvas's size on each side is drawn from frames reduced
// to the canvas, which match ffmpeg's frame scaled the same way; the still
// frame the selection reads stays at the clip's own size.
TEST(ClipFrameRun, ALargerClipDrawsReducedFramesAndKeepsItsFullStill)
{
    quiblet::test::VideoRecipe recipe;
    recipe.size = kCanvas * 2;
    recipe.withAudio = false;
    const QString path = MediaSamples::video(recipe);
    ASSERT_FALSE(path.isEmpty());
    TrackWindow window;
    const auto clip = videoClip(path, 0, 2);
    window.setClips(0, {clip});
    // 25 frames a second: 0.4 s is frame 10, 1.02 s frame 25.
    for (const auto &[time, index] : {std::pair{0.4, 10}, std::pair{1.02, 25}}) {
        SCOPED_TRACE(time);
        ASSERT_TRUE(window.showAt(time));
        const QString reduced = MediaSamples::folder() + QStringLiteral("/reduced_%1.png").arg(index);
        ASSERT_TRUE(MediaSamples::ffmpeg({QStringLiteral("-i"), path, QStringLiteral("-vf"),
                                          QStringLiteral("select=eq(n\\,%1),scale=%2:%3:flags=area")
                                              .arg(index)
                                              .arg(kCanvas.width())
                                              .arg(kCanvas.height()),
                                          QStringLiteral("-frames:v"), QStringLiteral("1"), reduced}));
        const QImage shown = window.composite().convertToFormat(QImage::Format_RGB32);
        EXPECT_GE(MediaSamples::psnr(shown, QImage(reduced).convertToFormat(QImage::Format_RGB32)), 35.0);

        const QImage still = window.track().clipFrame(clip).convertToFormat(QImage::Format_RGB32);
        const QImage full = MediaSamples::numberedFrame(path, index).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(still.size(), recipe.size);
        EXPECT_GE(MediaSamples::psnr(still, full), 35.0);
        EXPECT_LT(MediaSamples::psnr(still, MediaSamples::numberedFrame(path, index + 1).convertToFormat(QImage::Format_RGB32)),
                  35.0)
            << "the check tells the frame from the next";
    }
}

// A clip whose file is missing or is not a medium shows nothing, and the
// track still reports its frames (nothing waits for the file).
TEST(ClipFrameRun, AnUnreadableFileShowsNothing)
{
    const QString notMedia = MediaSamples::file(QStringLiteral("not-a-movie.mp4"), QByteArray(4096, 'x'));
    const QString missing = MediaSamples::folder() + QStringLiteral("/missing.mp4");
    for (const QString &path : {missing, notMedia}) {
        SCOPED_TRACE(path.toStdString());
        TrackWindow window;
        window.setClips(0, {videoClip(path, 0, 2)});
        for (double t : {0.0, 0.5, 0.5, 1.9}) ASSERT_TRUE(window.showAt(t));
        const QImage shown = window.composite();
        for (const QPointF at : {QPointF(0.1, 0.1), QPointF(0.5, 0.5), QPointF(0.9, 0.8)})
            EXPECT_EQ(pixelAt(shown, at).alpha(), 0);
    }
}

} // namespace
} // namespace preview_frames_test
