// The GIF view on GIFs made by ffmpeg: its frames against ffmpeg's own
// decoding, the tick sequence, the timer's period, swapping, pausing and
// the still-picture paths.

#include "app/shell/widgets/GIFImageView.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/shell/widgets/WidgetTestSupport.h"
#include "tests/support/ExternalTool.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using quiblet::test::runTool;

// Generates small GIFs with ffmpeg, plays them in the GIF view and identifies the frame on show by
// comparing it with ffmpeg's own decoding. Most tests step the view by hand with play(), which
// stands for one timer tick; the timing tests run the event loop and watch the index instead. The
// same view also handles still pictures, notifications that suspend and restore it, and decoding
// in the background. In the background cases a result must be dropped when a newer path has been
// set meanwhile.
constexpr int kWidth = 32;
constexpr int kHeight = 24;

// A GIF of `frames` solid-coloured frames at 25 fps (delays 0.04 s), made
// by ffmpeg; the red, green and blue of frame N are 255 x the expressions.
QString makeGif(const QString &folder, const QString &name, int frames, const QString &red, const QString &green,
                const QString &blue)
{
    // Each expression yields 0 or 1 and is scaled to 0 or 255. Four frames give a duration of 4 x
    // 0.04 = 0.16 s, which at 25 fps is four frames again. The quotes keep the commas inside the
    // expressions from splitting the filter chain.
    const QString source = QStringLiteral("color=s=%1x%2:r=25:d=%3,format=rgb24,geq=r='255*(%4)':g='255*(%5)':b='255*(%6)'")
                               .arg(kWidth)
                               .arg(kHeight)
                               .arg(frames * 0.04)
                               .arg(red, green, blue);
    const QString path = folder + "/" + name;
    const auto made = runTool("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", source, "-loop", "0", path});
    // An empty path signals failure; SetUp checks for it before a test body runs.
    return made.ok() ? path : QString();
}

// ffmpeg's own decoding of every frame.
QList<QImage> ffmpegFrames(const QString &path)
{
    // The passthrough mode writes each decoded frame once, without repeating or dropping frames to
    // fit a rate. The byte order bgra is that of Format_ARGB32 on a little-endian machine.
    const auto decoded = runTool("ffmpeg", {"-v", "error", "-i", path, "-fps_mode", "passthrough", "-f", "rawvideo",
                                                "-pix_fmt", "bgra", "-"});
    QList<QImage> frames;
    const qsizetype frameBytes = kWidth * kHeight * 4;
    // One frame is 32 x 24 x 4 = 3072 bytes. An incomplete frame at the end is ignored, and empty
    // output gives an empty list.
    for (qsizetype at = 0; at + frameBytes <= decoded.out.size(); at += frameBytes) {
        QImage frame(kWidth, kHeight, QImage::Format_ARGB32);
        // One copy covers the whole frame because rows of 32-bit pixels have no padding in a
        // QImage.
        memcpy(frame.bits(), decoded.out.constData() + at, size_t(frameBytes));
        frames.append(frame);
    }
    return frames;
}

bool samePicture(const QImage &a, const QImage &b)
{
    // Sizes must match, so a scaled picture never counts as the same one.
    if (a.size() != b.size()) return false;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    for (int row = 0; row < x.height(); ++row) {
        for (int col = 0; col < x.width(); ++col) {
            if (!shelltest::near(x.pixelColor(col, row), y.pixelColor(col, row), 2)) return false;
        }
    }
    return true;
}

// The GIFs and reference frames are made once and shared by the tests of this suite, while each
// test gets a new view.
class GifView : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        // Red, green, blue, yellow; then white, black.
        s_four = makeGif(s_dir->path(), "four.gif", 4, "eq(N,0)+eq(N,3)", "eq(N,1)+eq(N,3)", "eq(N,2)");
        // All three channels are full in frame 0 and zero in frame 1, which gives white and then
        // black.
        s_two = makeGif(s_dir->path(), "two.gif", 2, "eq(N,0)", "eq(N,0)", "eq(N,0)");
        // Needs the GIF made above. If that failed, the list stays short and SetUp stops each
        // test.
        s_reference = new QList<QImage>(ffmpegFrames(s_four));
    }
    static void TearDownTestSuite()
    {
        delete s_reference;
        // Deleting the temporary directory object also removes the files in it.
        delete s_dir;
    }
    void SetUp() override
    {
        ASSERT_FALSE(s_four.isEmpty());
        ASSERT_FALSE(s_two.isEmpty());
        ASSERT_EQ(s_reference->size(), 4);
        view.resize(64, 48);
    }
    // The frame (of the four-frame GIF) the view shows, or -1.
    int shownFrame() const
    {
        // The four colours differ, so at most one frame matches. A frame of the two-frame GIF
        // matches none and gives -1.
        for (int i = 0; i < s_reference->size(); ++i) {
            if (samePicture(view.image(), s_reference->at(i))) return i;
        }
        return -1;
    }
    QList<int> ticks(int count)
    {
        QList<int> shown;
        for (int i = 0; i < count; ++i) {
            // Steps directly without running the event loop, so a started timer cannot add ticks
            // of its own in between.
            view.play();
            shown << shownFrame();
        }
        return shown;
    }

    static inline QTemporaryDir *s_dir = nullptr;
    static inline QString s_four;
    static inline QString s_two;
    static inline QList<QImage> *s_reference = nullptr;
    GIFImageView view;
};

TEST_F(GifView, TheFixtureIsWhatFfprobeSays)
{
    const auto probed = runTool("ffprobe", {"-v", "error", "-show_packets", "-of", "json", s_four});
    const QJsonArray packets = QJsonDocument::fromJson(probed.out).object().value("packets").toArray();
    ASSERT_EQ(packets.size(), 4);
    for (const QJsonValue &packet : packets)
        EXPECT_DOUBLE_EQ(packet.toObject().value("duration_time").toString().toDouble(), 0.04);
}

TEST_F(GifView, FramesMatchFfmpegAndLoopFromFrameOne)
{
    view.setPath(s_four);
    EXPECT_TRUE(view.isGif());
    EXPECT_EQ(view.count(), 4u);
    EXPECT_TRUE(view.image().isNull()) << "no frame until the first tick";
    // A tick advances the index before it shows the frame. The index starts at 0, so the first
    // tick shows frame 1 and frame 0 appears only after the wrap.
    EXPECT_EQ(ticks(5), (QList<int>{1, 2, 3, 0, 1}));
}

TEST_F(GifView, WithoutRepeatTheLastFrameStays)
{
    view.setRepeat(false);
    view.setPath(s_four);
    // Without repeat the index stops at the count minus one, here 3, and further ticks show the
    // same frame.
    EXPECT_EQ(ticks(5), (QList<int>{1, 2, 3, 3, 3}));
    EXPECT_EQ(view.index(), 3u);
}

TEST_F(GifView, TimerPeriodFollowsTimeInterval)
{
    // Zero, negative, infinite and NaN intervals fall back to 100 ms. Valid ones are converted
    // from seconds with a floor of 10 ms: 0.001 s would be 1 ms and becomes 10, while 0.25 s
    // becomes 250.
    const struct {
        double interval;
        int milliseconds;
    } rows[] = {
        {0, 100}, {-1, 100}, {std::numeric_limits<double>::quiet_NaN(), 100},
        {std::numeric_limits<double>::infinity(), 100}, {0.01, 10}, {0.001, 10}, {0.25, 250},
    };
    for (const auto &row : rows) {
        GIFImageView each;
        each.setPath(s_four);
        each.setTimeInterval(row.interval);
        each.startPlay();
        EXPECT_EQ(each.timerInterval(), row.milliseconds) << row.interval;
    }
}

// Frame changes seen within one second of play.
int changesInOneSecond(GIFImageView &view)
{
    view.startPlay();
    QElapsedTimer clock;
    clock.start();
    quint64 last = view.index();
    int changes = 0;
    while (clock.elapsed() < 1000) {
        // Lets the timer fire. Two ticks between two looks count as one change at most, so a busy
        // machine can lower the count but not raise it.
        QTest::qWait(1);
        if (view.index() != last) {
            ++changes;
            last = view.index();
        }
    }
    view.stopPlay();
    return changes;
}

TEST_F(GifView, FrameChangesFollowTheInterval)
{
    view.setPath(s_four);
    // 1000 ms at the default of 100 ms allow 10 changes, plus one for a tick at the edge of the
    // second.
    EXPECT_LE(changesInOneSecond(view), 11);
    GIFImageView fast;
    fast.setPath(s_four);
    fast.setTimeInterval(0.01);
    const int changes = changesInOneSecond(fast);
    // At 10 ms the same reckoning gives 100 changes plus one.
    EXPECT_LE(changes, 101);
    // About 100 on an idle machine; more than the slow view can ever show
    // proves the interval took effect, however busy the machine is.
    EXPECT_GT(changes, 11) << "about 100 on an idle machine";
}

TEST_F(GifView, ANewGifKeepsTheIndexAndTheTimer)
{
    view.setPath(s_four);
    view.startPlay();
    ticks(2);
    ASSERT_EQ(view.index(), 2u);
    view.setRepeat(false);
    // The index of 2 lies outside the new two-frame GIF. It is not brought into range here but by
    // the next step.
    view.setPath(s_two);
    EXPECT_TRUE(view.hasTimer());
    EXPECT_EQ(view.index(), 2u);
    view.play();
    EXPECT_EQ(view.index(), 1u) << "(2 + 1) mod 2";
    EXPECT_TRUE(samePicture(view.image(), ffmpegFrames(s_two).at(1)));
    view.play();
    // Index 1 is the last of two frames, so with repeat off the next step stays there.
    EXPECT_EQ(view.index(), 1u) << "the one-shot animation holds its last frame";
}

TEST_F(GifView, UpperCaseExtensionIsAStillPictureAndDropsTheAnimation)
{
    const QString upper = s_dir->path() + "/X.GIF";
    // QFile::copy does not overwrite an existing file, so the target is removed first.
    QFile::remove(upper);
    ASSERT_TRUE(QFile::copy(s_four, upper));
    view.setPath(s_four);
    view.startPlay();
    view.play();
    view.setPath(upper);
    // The extension is compared with its case, so the same bytes under ".GIF" are loaded as one
    // still picture.
    EXPECT_FALSE(view.isGif());
    EXPECT_FALSE(view.hasTimer()) << "the old animation does not play on";
    EXPECT_EQ(view.count(), 0u);
    EXPECT_EQ(shownFrame(), 0) << "the still picture is the file's first frame";
    view.play();
    EXPECT_EQ(shownFrame(), 0);

    // startPlay reads the picture again.
    QFile::remove(upper);
    ASSERT_TRUE(QFile::copy(s_two, upper));
    // The path is unchanged while the file behind it is now the two-frame GIF, so the white
    // picture can only come from reading it again.
    view.startPlay();
    EXPECT_FALSE(view.hasTimer());
    EXPECT_TRUE(samePicture(view.image(), ffmpegFrames(s_two).at(0)));
}

TEST_F(GifView, EmptyAndUnreadableFilesShowNothing)
{
    const QString empty = s_dir->path() + "/empty.gif";
    QFile(empty).open(QIODevice::WriteOnly);
    for (const QString &path : {empty, s_dir->path() + "/missing.gif"}) {
        GIFImageView each;
        each.setPath(path);
        // The name alone decides this: an empty and a missing file both count as a GIF, with no
        // frames.
        EXPECT_TRUE(each.isGif());
        EXPECT_EQ(each.count(), 0u);
        each.startPlay();
        each.play();
        each.gifImageAtPlayAspect(0.5);
        // Gives a result from the background time to arrive, so a late picture would be noticed.
        QTest::qWait(20);
        EXPECT_TRUE(each.image().isNull());
        EXPECT_EQ(each.index(), 0u);
    }
}

TEST_F(GifView, DecodedSizeIsCapped)
{
    // Four frames take 4 x 3072 = 12288 bytes. One byte less drops the whole animation and not
    // just its last frame, while exactly 12288 is allowed.
    view.setMaxDecodedBytes(qint64(kWidth) * kHeight * 4 * 4 - 1);
    view.setPath(s_four);
    EXPECT_EQ(view.count(), 0u);
    view.setMaxDecodedBytes(qint64(kWidth) * kHeight * 4 * 4);
    view.setPath(s_four);
    EXPECT_EQ(view.count(), 4u);
}

TEST_F(GifView, SuspendFreezesAndRestoreStepsAtOnce)
{
    auto &center = platform::NotificationCenter::defaultCenter();
    center.postNotification("SuspendedTimer");
    // The view was not started, so neither notification may create a timer or move the index.
    EXPECT_FALSE(view.hasTimer()) << "a stopped view stays stopped";
    center.postNotification("RestoreTimer");
    EXPECT_FALSE(view.hasTimer());
    EXPECT_EQ(view.index(), 0u);

    view.setPath(s_four);
    view.startPlay();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.index() != 0; }, 2000));
    center.postNotification("SuspendedTimer");
    const quint64 frozen = view.index();
    // Longer than three periods of 100 ms, so a timer still running would have moved the index.
    QTest::qWait(350);
    EXPECT_EQ(view.index(), frozen);
    EXPECT_TRUE(view.isSuspended());
    center.postNotification("RestoreTimer");
    // Checked before events are processed, so the step must happen inside the notification; the
    // check after it proves that the timer runs on.
    EXPECT_EQ(view.index(), (frozen + 1) % 4);
    EXPECT_FALSE(view.isSuspended());
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.index() == (frozen + 2) % 4; }, 2000)) << "plays on";
}

TEST_F(GifView, ASecondStartPlayKeepsTheAnimationRunning)
{
    view.setPath(s_four);
    view.startPlay();
    // The second call must not stop or lose the timer started by the first.
    view.startPlay();
    EXPECT_TRUE(view.hasTimer());
    const quint64 before = view.index();
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.index() != before; }, 2000));
}

TEST_F(GifView, AspectShowsTheRoundedFrameFromTheBackground)
{
    view.setPath(s_four);
    // The results match the fraction times the last index, rounded: 0.5 x 3 = 1.5 gives 2 and 0.3
    // x 3 = 0.9 gives 1. Fractions beyond 0 to 1 are clamped, so 7.0 shows frame 3 and -1.0 shows
    // frame 0; NaN counts as 0.
    const struct {
        double fraction;
        int frame;
    } rows[] = {{1.0, 3}, {0.5, 2}, {0.3, 1}, {0.0, 0}, {7.0, 3}, {-1.0, 0},
                {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const auto &row : rows) {
        view.gifImageAtPlayAspect(row.fraction);
        // The frame arrives from the background, so the test waits for it and does not read it at
        // once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return shownFrame() == row.frame; }, 2000)) << row.fraction;
    }
    EXPECT_EQ(view.index(), 0u) << "the aspect leaves the tick's index alone";
}

TEST_F(GifView, AspectOvertakenByANewPathIsDropped)
{
    view.setPath(s_four);
    view.play(); // frame 1 on show
    view.gifImageAtPlayAspect(1.0);
    view.setPath(s_two);
    QTest::qWait(200);
    // Setting a new GIF does not change the picture until a tick, so the old frame 1 stays. Frame
    // 3 here would mean that the overtaken request was still delivered.
    EXPECT_EQ(shownFrame(), 1);
}

TEST_F(GifView, BackgroundDecodeShowsTheStillMeanwhileAndDropsLateResults)
{
    const QString still = s_dir->filePath("still.png");
    QImage yellow(kWidth, kHeight, QImage::Format_ARGB32);
    yellow.fill(Qt::yellow);
    ASSERT_TRUE(yellow.save(still));
    const auto settled = [this] { return QTest::qWaitFor([this] { return !view.isDecoding(); }, 5000); };

    // Frames replace the still once decoded, scaled to fit when asked.
    view.setPathInBackground(s_four, still);
    // Starting during the decode must be remembered, since the timer is expected once the frames
    // are there.
    view.startPlay();
    EXPECT_TRUE(view.isDecoding());
    EXPECT_TRUE(view.image().isNull()) << "nothing is decoded on the main thread";
    ASSERT_TRUE(settled());
    EXPECT_EQ(view.count(), 4u);
    // Unlike the synchronous path, the background path puts frame 0 on show when decoding ends,
    // without waiting for a tick.
    EXPECT_EQ(shownFrame(), 0);
    EXPECT_TRUE(view.hasTimer());
    view.setPathInBackground(s_four, QString(), QSize(16, 12));
    ASSERT_TRUE(settled());
    // The frames come out at half of 32 x 24, so the scaling is part of the decoding and visible
    // in the image itself.
    EXPECT_EQ(view.image().size(), QSize(16, 12));

    // A GIF that cannot be decoded keeps showing its still.
    const QString broken = s_dir->filePath("broken.gif");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The text opens with a GIF signature but no usable data follows, so decoding yields no
    // frames.
    file.write("GIF89a not really");
    file.close();
    view.setPathInBackground(broken, still);
    ASSERT_TRUE(settled());
    // A separate wait, because the end of decoding alone does not promise that the still is
    // already on show.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.image().isNull(); }, 5000));
    EXPECT_EQ(view.count(), 0u);
    EXPECT_TRUE(samePicture(view.image(), yellow));

    // A path overtaken by a newer one never shows.
    view.setPathInBackground(s_four, still);
    // Follows at once, so the first decode is overtaken; the later wait of 100 ms gives its result
    // a chance to appear wrongly.
    view.setPathInBackground(s_two);
    ASSERT_TRUE(settled());
    QTest::qWait(100);
    EXPECT_EQ(view.path(), s_two);
    EXPECT_EQ(view.count(), 2u);
    const QColor shown = view.image().pixelColor(0, 0);
    // Playing may have moved on by now, so either frame of the two-frame GIF is accepted, but no
    // colour of the four-frame one.
    EXPECT_TRUE(shown == QColor(Qt::white) || shown == QColor(Qt::black)) << shown.name().toStdString();

    // A still picture decodes in the background too; the synchronous path stays.
    view.setPathInBackground(still);
    view.startPlay();
    EXPECT_TRUE(view.image().isNull());
    ASSERT_TRUE(settled());
    EXPECT_TRUE(samePicture(view.image(), yellow));
    view.setPath(s_four);
    // The synchronous call leaves no decode pending, and its frames are there as soon as it
    // returns.
    EXPECT_FALSE(view.isDecoding());
    EXPECT_EQ(view.count(), 4u);
}

TEST_F(GifView, Screenshot)
{
    QWidget window;
    window.resize(100, 80);
    auto *shown = new GIFImageView(&window);
    shown->setGeometry(10, 10, 64, 48);
    shown->setPath(s_four);
    // One step from index 0 shows frame 1, the green one.
    shown->play();
    shelltest::showAndWait(&window);
    const QImage shot = shelltest::saveShot(&window, "gif-view");
    // (42, 34) is the centre of the view: 10 + 64 / 2 and 10 + 48 / 2.
    EXPECT_TRUE(shelltest::near(shot.pixelColor(42, 34), QColor(0, 255, 0), 8));
}

} // namespace
