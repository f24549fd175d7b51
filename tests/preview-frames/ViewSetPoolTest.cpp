// A view set on a 1080p clip, zoomed step by step: every zoom asks for
// frames of a new size, and the framebuffer pool stays within its byte
// budget (the sizes of 16 zooms together would hold several times it).

#include "tests/preview-frames/FrameTestSupport.h"
#include "tests/media/support/MediaSamples.h"

#include "app/preview/ClipFramePlayer.h"
#include "app/preview/PixovaViewSet.h"
#include "app/render/gpu/VAPixovaView.h"
#include "platform/gpu/PixovaContext.h"
#include "platform/gpu/PixovaFramebufferCache.h"
#include "platform/gpu/ProcessingQueue.h"

#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace preview_frames_test {
namespace {

using platform::gpu::PixovaContext;
using platform::gpu::PixovaFramebufferCache;
using quiblet::test::MediaSamples;

constexpr QSize kFullHd(1920, 1080);
constexpr QSize kViewPixels(960, 540);

qint64 bytesOf(QSize size) { return qint64(size.width()) * size.height() * 4; }

class ViewSetPool : public testing::Test {
protected:
    void TearDown() override { pool().setByteBudget(PixovaFramebufferCache::kDefaultByteBudget); }
    static PixovaFramebufferCache &pool() { return PixovaContext::sharedFramebufferCache(); }
};

TEST_F(ViewSetPool, SixteenZoomStepsOnAFullHdClipKeepThePoolWithinItsBudget)
{
    const QString path = MediaSamples::video({1.0, kFullHd, 25, false});
    ASSERT_FALSE(path.isEmpty());
    // Room for two full-size frames; the pool starts empty.
    const qint64 budget = 2 * bytesOf(kFullHd);
    pool().purgeAllUnassignedFramebuffers();
    pool().setByteBudget(budget);

    QWidget content;
    content.resize(kViewPixels);
    content.show();
    PixovaViewSet set(&content);
    ASSERT_TRUE(set.view()) << "no OpenGL 3.2 core context (run under xvfb-run on Mesa)";
    auto clip = videoClip(path, 0, 1);
    clip->setBaseFrame(QRectF(QPointF(), QSizeF(kFullHd)));
    set.load(clip);

    qint64 largest = 0;
    for (int step = 0; step < 16; ++step) {
        SCOPED_TRACE(step);
        // From a quarter up to past full size: a new frame size every step.
        const double zoom = 0.25 * std::pow(1.15, step);
        set.view()->setScalAspect(QPointF(zoom, zoom));
        ASSERT_GT(set.seek(0.5, QSizeF(kViewPixels)), 0u);
        set.player()->waitUntilAnswered();
        platform::gpu::performOnProcessingQueueSync([] {});
        const qint64 held = pool().freeBytes();
        largest = std::max(largest, held);
        EXPECT_LE(held, budget);
    }
    // The frames went through the pool.
    EXPECT_GT(largest, 0);
}

} // namespace
} // namespace preview_frames_test
