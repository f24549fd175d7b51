// The main thread never waits for the processing queue while a view set
// loads a clip, switches a transition or is resized, while a track gives a
// clip's still frame, or while a view set lets go of a player with a frame
// on its way: with the queue held busy, each step returns, and the work is
// done once the queue runs again.

#include "tests/media/support/MediaSamples.h"
#include "tests/preview-frames/FrameTestSupport.h"

#include "app/preview/ClipFramePlayer.h"
#include "app/preview/PixovaViewSet.h"
#include "app/render/gpu/VAPixovaView.h"
#include "app/render/gpu/VAPixovaViewWidget.h"
#include "platform/gpu/ProcessingQueue.h"
#include "tests/support/QueueHold.h"

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

namespace preview_frames_test {
namespace {

using quiblet::test::MediaSamples;
using quiblet::test::QueueHold;

// A 2 s clip at 25 fps of the canvas's size, and a shown widget for view
// sets.
class ViewSetAsync : public testing::Test {
protected:
    void SetUp() override
    {
        path = makeClip(25, 2);
        ASSERT_FALSE(path.isEmpty());
        video = videoClip(path, 0, 2);
        content.resize(kCanvas);
        content.show();
    }

    QString path;
    std::shared_ptr<OVVideoSource> video;
    QWidget content;
};

TEST_F(ViewSetAsync, LoadingTransitionsAndResizesReturnWhileTheQueueIsBusy)
{
    PixovaViewSet movieSet(&content);
    PixovaViewSet pictureSet(&content);
    ASSERT_TRUE(movieSet.view() && pictureSet.view()) << "no OpenGL 3.2 core context (run under xvfb-run on Mesa)";
    const auto picture = pictureClip(solid(Qt::green), 0, 2);

    QueueHold hold;
    movieSet.load(video);
    const quint64 seek = movieSet.seek(1.0, QSizeF(kCanvas));
    pictureSet.load(picture);
    movieSet.view()->setTransitionType(3);
    bool readied = false;
    pictureSet.view()->setTransitionType(2, [&readied] { readied = true; });
    movieSet.widget()->resize(kCanvas / 2);
    const quint64 pass = pictureSet.processImage();
    ASSERT_TRUE(hold.release()) << "the main thread waited for the processing queue";

    // Everything asked for while the queue was busy is done once it ran.
    movieSet.player()->waitUntilAnswered();
    EXPECT_EQ(movieSet.player()->answeredSeek(), seek);
    platform::gpu::performOnProcessingQueueSync([] {});
    EXPECT_TRUE(readied);
    EXPECT_TRUE(movieSet.view()->hasTransitionProgram());
    EXPECT_EQ(pictureSet.answeredPass(), pass);
    EXPECT_FALSE(movieSet.view()->cgImage().isNull());
    const QImage drawn = pictureSet.view()->cgImage();
    ASSERT_FALSE(drawn.isNull());
    EXPECT_EQ(drawn.pixel(drawn.width() / 2, drawn.height() / 2), qRgb(0, 255, 0));
}

// A clip's still frame comes as the player's answer: asked while the frame
// of the playhead still waits for the queue, the answer waits for that
// frame, the event loop turns meanwhile, and what comes is that frame at
// the clip's own size (ffmpeg's frame 25 at 1.02 s).
TEST_F(ViewSetAsync, AClipsStillFrameComesAfterItsFrameWithoutWaiting)
{
    TrackWindow window;
    window.setClips(0, {video});
    ASSERT_TRUE(window.showAt(0.4));

    std::optional<QImage> answered;
    {
        QueueHold hold;
        window.track().setCurrentTime(1.02);
        window.track().askClipFrame(video, [&answered](QImage frame) { answered = std::move(frame); });
        QTest::qWait(50);
        EXPECT_FALSE(answered) << "the answer came before the frame it answers was drawn";
        ASSERT_TRUE(hold.release()) << "the main thread waited for the processing queue";
    }
    ASSERT_TRUE(QTest::qWaitFor([&answered] { return answered.has_value(); }, 20000));
    ASSERT_EQ(answered->size(), kCanvas);
    const QImage full = MediaSamples::numberedFrame(path, 25).convertToFormat(QImage::Format_RGB32);
    EXPECT_GE(MediaSamples::psnr(answered->convertToFormat(QImage::Format_RGB32), full), 35.0);

    // A clip no set shows answers nothing, also through the event loop.
    std::optional<QImage> none;
    window.track().askClipFrame(pictureClip(solid(Qt::red), 0, 1), [&none](QImage frame) { none = std::move(frame); });
    EXPECT_FALSE(none);
    ASSERT_TRUE(QTest::qWaitFor([&none] { return none.has_value(); }, 20000));
    EXPECT_TRUE(none->isNull());
}

// A player let go of at any point after a seek goes without waiting for a
// frame of it on the busy queue; that frame is not shown afterwards, and
// nothing of the player is reported once it has gone.
TEST_F(ViewSetAsync, APlayerLetGoOfDoesNotWaitForItsFrame)
{
    PixovaViewSet set(&content);
    ASSERT_TRUE(set.view()) << "no OpenGL 3.2 core context (run under xvfb-run on Mesa)";
    QObject listener;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        set.load(video);
        int answers = 0;
        QObject::connect(set.player(), &ClipFramePlayer::seekFinished, &listener, [&answers](quint64) { ++answers; });
        {
            QueueHold hold;
            set.seek(0.08 * round, QSizeF(kCanvas));
            // Different points of the player's work: decoding, or its frame
            // waiting on the queue.
            std::this_thread::sleep_for(std::chrono::milliseconds(5 * round));
            set.release();
            ASSERT_TRUE(hold.release()) << "the main thread waited for the processing queue";
        }
        platform::gpu::performOnProcessingQueueSync([] {});
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(answers, 0);
        EXPECT_TRUE(set.view()->cgImage().isNull()) << "a frame of the player let go of was shown";
    }
}

} // namespace
} // namespace preview_frames_test
