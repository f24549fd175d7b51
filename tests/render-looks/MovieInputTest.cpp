/*
 * These tests make short clips with ffmpeg, play them through a `VAPixovaMovie` and a filter chain
 * into a `ContextTarget`, and check the picture that arrives there. The table test compares one
 * shown frame with the frame ffmpeg extracts at the same media time. The other two call
 * `setupWithMovie` again on a movie that is already showing frames, first from one thread and then
 * while a second thread keeps playing. A frame is requested with `showFrameAtTime`, and
 * `waitUntilShown` must return before the target's picture is read.
 */
#include "app/render/gpu/GPUFilterManager.h"
#include "app/render/gpu/VAPixovaMovie.h"

#include "tests/platform/gpu/GpuTestSupport.h"
#include "tests/render-looks/LookTestSupport.h"

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace platform::gpu;

namespace {

bool runFfmpeg(const QStringList &arguments)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} + arguments);
    // A program that can't start, runs longer than a minute or exits with an error all give false.
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
}

// Four seconds of moving test pattern at 10 frames a second, a key frame
// every 5 frames; optionally marked as turned a quarter turn.
QString makeClip(const QTemporaryDir &folder, const QString &name, int rotation)
{
    const QString path = folder.filePath(name);
    QStringList arguments{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                          QStringLiteral("testsrc2=size=64x48:rate=10:duration=4"), QStringLiteral("-c:v"), QStringLiteral("mpeg4"),
                          QStringLiteral("-q:v"), QStringLiteral("2"), QStringLiteral("-g"), QStringLiteral("5")};
    // ffmpeg applies output options to the next file named, so the tag has to be added before the
    // path.
    if (rotation != 0) arguments << QStringLiteral("-metadata:s:v") << QStringLiteral("rotate=%1").arg(rotation);
    arguments << path;
    // An empty path tells the caller that no clip was made.
    return runFfmpeg(arguments) ? path : QString();
}

// The frame ffmpeg shows at that media time (turned upright as ffmpeg does).
QImage ffmpegFrame(const QTemporaryDir &folder, const QString &clip, double mediaTime)
{
    const QString out = folder.filePath(QStringLiteral("reference.png"));
    // With `-ss` before `-i`, ffmpeg seeks in the input and drops the frames before that time. At
    // 10 frames a second, a time of 1.190 therefore gives the frame at 1.2.
    if (!runFfmpeg({QStringLiteral("-ss"), QString::number(mediaTime, 'f', 3), QStringLiteral("-i"), clip, QStringLiteral("-frames:v"),
                    QStringLiteral("1"), out}))
        return {};
    return QImage(out);
}

struct MovieCase {
    const char *name;
    MovieClipTiming timing;
    double clipTime;
    int rotation;
};

class MovieInput : public ::testing::TestWithParam<MovieCase> {};

// Media times sit just before a frame's time, so both readers pick that frame.
TEST_P(MovieInput, ShowsTheFrameFfmpegExtractsAtTheMediaTime)
{
    const MovieCase &c = GetParam();
    QTemporaryDir folder;
    const QString clip = makeClip(folder, QStringLiteral("clip.mp4"), c.rotation);
    ASSERT_FALSE(clip.isEmpty());
    auto view = std::make_shared<test::ContextTarget>();
    GPUFilterManager manager(view);
    auto movie = std::make_shared<VAPixovaMovie>(clip, c.timing);
    manager.setupWithMovie(movie, 0, nullptr);
    movie->showFrameAtTime(c.clipTime);
    movie->waitUntilShown();
    const double mediaTime = c.timing.mediaTime(c.clipTime);
    const QImage reference = ffmpegFrame(folder, clip, mediaTime);
    ASSERT_FALSE(reference.isNull());
    const QImage shown = view->image();
    // A 64 x 48 clip turned a quarter turn comes out 48 x 64, so a missed turn already fails here.
    ASSERT_EQ(shown.size(), reference.size());
    EXPECT_GE(looks::test::psnr(shown, reference), 35.0) << "media time " << mediaTime;
}

// The row names become test names, so they must be unique and hold no spaces or dashes.
INSTANTIATE_TEST_SUITE_P(Table, MovieInput,
                         ::testing::Values(MovieCase{"SpeedTwo", {0.0, 2.0, false, 2.0}, 0.795, 0},
                                           MovieCase{"TrimOne", {1.0, 1.0, false, 3.0}, 0.49, 0},
                                           MovieCase{"Reversed", {0.5, 1.0, true, 3.0}, 0.51, 0},
                                           MovieCase{"ReversedBackwards", {0.0, 1.0, true, 4.0}, 3.61, 0},
                                           MovieCase{"QuarterTurn", {0.0, 1.0, false, 4.0}, 1.19, 90}),
                         [](const auto &test) { return std::string(test.param.name); });

TEST(MovieInputRebuild, ANewLookRedrawsTheShownFrameThroughTheNewChain)
{
    QTemporaryDir folder;
    const QString clip = makeClip(folder, QStringLiteral("clip.mp4"), 0);
    ASSERT_FALSE(clip.isEmpty());
    auto view = std::make_shared<test::ContextTarget>();
    GPUFilterManager manager(view);
    auto movie = std::make_shared<VAPixovaMovie>(clip, MovieClipTiming{});
    manager.setupWithMovie(movie, 0, nullptr);
    movie->showFrameAtTime(1.0);
    movie->waitUntilShown();
    const int before = view->frameCount();
    manager.setupWithMovie(movie, 3, nullptr);
    // The count is read without draining the queue first, so the redraw has to be finished when
    // `setupWithMovie` returns.
    EXPECT_EQ(view->frameCount(), before + 1);
    // Asked again, the same frame goes through the chain once more.
    manager.processMovie();
    test::drainProcessingQueue();
    EXPECT_EQ(view->frameCount(), before + 2);
    const QImage grey = view->image();
    for (int y = 0; y < grey.height(); y += 7)
        for (int x = 0; x < grey.width(); x += 7) {
            const QColor c = grey.pixelColor(x, y);
            // Equal red and blue show that the colourful test pattern went through the new look;
            // one step is left for rounding.
            EXPECT_LE(std::abs(c.red() - c.blue()), 1);
        }
}

TEST(MovieInputRebuild, ChangesDuringPlaybackKeepEveryFrame)
{
    QTemporaryDir folder;
    const QString clip = makeClip(folder, QStringLiteral("clip.mp4"), 0);
    ASSERT_FALSE(clip.isEmpty());
    auto view = std::make_shared<test::ContextTarget>();
    GPUFilterManager manager(view);
    auto movie = std::make_shared<VAPixovaMovie>(clip, MovieClipTiming{});
    manager.setupWithMovie(movie, 0, nullptr);
    std::atomic<bool> playing{true};
    std::thread player([&] {
        for (int i = 0; playing; ++i) {
            // Runs through 0.0 to 3.9 seconds, the clip's 40 frames, and then starts over.
            movie->showFrameAtTime((i % 40) * 0.1);
            movie->waitUntilShown();
            EXPECT_FALSE(view->image().isNull());
        }
    });
    const auto source = looks::test::clipWith({true, true, true, 20, 30, 10, 20, 10});
    // The look cycles through 0, 7 and 14 while the clip settings alternate, so the twelve rounds
    // go through all six pairs twice.
    for (int i = 0; i < 12; ++i) manager.setupWithMovie(movie, (i * 7) % 21, i % 2 ? source : nullptr);
    // The flag must be cleared before the join, or the player would loop forever. The join in turn
    // must come before the locals that the thread uses by reference go away.
    playing = false;
    player.join();
    const QImage shown = view->image();
    EXPECT_EQ(shown.size(), QSize(64, 48));
}

} // namespace
