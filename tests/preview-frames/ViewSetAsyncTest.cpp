// The main thread never waits for the processing queue while a view set
// loads a clip, switches a transition or is resized: with the queue held
// busy, each step returns, and the work is done once the queue runs again.

#include "tests/preview-frames/FrameTestSupport.h"

#include "app/preview/ClipFramePlayer.h"
#include "app/preview/PixovaViewSet.h"
#include "app/render/gpu/VAPixovaView.h"
#include "app/render/gpu/VAPixovaViewWidget.h"
#include "platform/gpu/ProcessingQueue.h"

#include <QtCore/QSemaphore>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace preview_frames_test {
namespace {

// Holds the processing queue busy until released; a main thread that
// waits for the queue meanwhile is seen as the hold running out.
class QueueHold {
public:
    QueueHold()
    {
        platform::gpu::performOnProcessingQueueAsync([state = m_state] {
            state->started.release();
            state->timedOut = !state->release.tryAcquire(1, kDeadlineMs);
        });
        m_state->started.acquire();
    }
    // Lets the queue run; true when nothing waited for it in between.
    bool release()
    {
        m_state->release.release();
        platform::gpu::performOnProcessingQueueSync([] {});
        return !m_state->timedOut;
    }

private:
    static constexpr int kDeadlineMs = 20000;
    struct State {
        QSemaphore started;
        QSemaphore release;
        std::atomic<bool> timedOut{false};
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

TEST(ViewSetAsync, LoadingTransitionsAndResizesReturnWhileTheQueueIsBusy)
{
    const QString path = makeClip(25, 2);
    ASSERT_FALSE(path.isEmpty());
    QWidget content;
    content.resize(kCanvas);
    content.show();
    PixovaViewSet movieSet(&content);
    PixovaViewSet pictureSet(&content);
    ASSERT_TRUE(movieSet.view() && pictureSet.view()) << "no OpenGL 3.2 core context (run under xvfb-run on Mesa)";
    const auto video = videoClip(path, 0, 2);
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

} // namespace
} // namespace preview_frames_test
