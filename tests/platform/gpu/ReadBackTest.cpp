// Read-backs: row order, the held capture frame and the capture's 3 s wait.

#include "tests/platform/gpu/GpuTestSupport.h"

#include "platform/gpu/PixovaContext.h"
#include "platform/gpu/PixovaFilter.h"
#include "platform/gpu/PixovaFramebuffer.h"
#include "platform/gpu/PixovaFramebufferCache.h"
#include "platform/gpu/PixovaPicture.h"
#include "platform/gpu/ProcessingQueue.h"

#include <QtCore/QElapsedTimer>
#include <QtOpenGL/QOpenGLFunctions_3_2_Core>

#include <gtest/gtest.h>

namespace platform::gpu::test {
namespace {

// Creates a context for each test and hands it back to the processing context afterwards.
class ReadBack : public testing::Test {
protected:
    void SetUp() override
    {
        context = PixovaOpenGLContext::create();
        ASSERT_TRUE(context) << "no OpenGL 3.2 core context (run under xvfb-run on Mesa)";
    }
    void TearDown() override { PixovaContext::sharedImageProcessingContext().releaseContext(context); }
    std::shared_ptr<PixovaOpenGLContext> context;
};

TEST_F(ReadBack, TheFirstRowOfTheImageIsTheFramebuffersBottomRow)
{
    const auto framebuffer = PixovaContext::sharedFramebufferCache().fetchFramebufferForSize(context, QSize(4, 3), false);
    // GL calls need the context current on the thread that makes them, so the drawing is done as
    // one block on the processing queue.
    performOnProcessingQueueSync([&] {
        context->makeCurrent();
        QOpenGLFunctions_3_2_Core *gl = context->functions();
        framebuffer->activateFramebuffer();
        gl->glClearColor(1, 0, 0, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        // glClear respects the scissor box, so the second clear turns only the bottom row green
        // and leaves the other two red.
        gl->glEnable(GL_SCISSOR_TEST);
        gl->glScissor(0, 0, 4, 1); // GL row 0, the bottom row
        gl->glClearColor(0, 1, 0, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        // The scissor test is context state and would otherwise still clip whatever is drawn there
        // next.
        gl->glDisable(GL_SCISSOR_TEST);
    });
    const QImage image = framebuffer->newCGImageFromFramebufferContents();
    ASSERT_EQ(image.size(), QSize(4, 3));
    EXPECT_EQ(image.format(), QImage::Format_RGBA8888_Premultiplied);
    // Green in image row 0 and red in row 2 rule out a flipped read-back, which would swap them.
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(image.pixel(x, 0), qRgba(0, 255, 0, 255));
        EXPECT_EQ(image.pixel(x, 2), qRgba(255, 0, 0, 255));
    }
    // The read-back gave back the fetch's lock.
    EXPECT_EQ(framebuffer->referenceCount(), 0);
}

TEST_F(ReadBack, APassThroughOfAPictureKeepsItsRowOrder)
{
    // The picture's first row goes to texture row 0, the framebuffer's
    // bottom row, which is the read-back's first row.
    const QImage picture = stripedPicture(5, 4);
    // The plain filter copies its input, so any difference comes from the way in or the way out.
    const auto pass = std::make_shared<PixovaFilter>();
    const QImage image = renderThrough(picture, {pass}, context);
    // The rows differ strongly and are opaque, so no difference at all is allowed. A flip would be
    // plain to see: row 0 has red 0, while row 3 has red 180.
    EXPECT_EQ(largestDifference(image, 5, 4, [&picture](int x, int y) { return pixelAt(picture, x, y); }), 0);
}

TEST_F(ReadBack, ACaptureWithNothingRenderedGivesNoImageAfterThreeSeconds)
{
    const auto pass = std::make_shared<PixovaFilter>();
    pass->setOpenGLContext(context);
    // Announces a capture although no picture is connected, so the read below waits for a frame
    // that does not come.
    pass->useNextFrameForImageCapture();
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(pass->newCGImageFromCurrentlyProcessedOutput().isNull());
    // Leaves 100 ms below the 3 s for differences between the clocks.
    EXPECT_GE(timer.elapsed(), 2900);
}

TEST_F(ReadBack, ACaptureWithoutAnnouncementGivesNoImage)
{
    // No frame is held for it, and a frame that went back to the pool may
    // already hold other work's pixels.
    const auto picture = std::make_shared<PixovaPicture>(testPicture(), context);
    const auto pass = std::make_shared<PixovaFilter>();
    pass->setOpenGLContext(context);
    picture->addTarget(pass);
    // The pass has completed by the next line, so the null image comes from the missing
    // announcement and not from a frame that is late.
    processAndWait(*picture);
    EXPECT_TRUE(pass->newCGImageFromCurrentlyProcessedOutput().isNull());
}

TEST_F(ReadBack, TheCapturedFrameIsHeldUntilItIsRead)
{
    // A later frame through the same filter (without a capture) must not
    // reuse the captured frame's framebuffer.
    const QImage red = stripedPicture(6, 6).copy();
    // Same size as the striped picture, so its passes ask the pool for framebuffers of the very
    // kind the captured frame has.
    QImage blue(6, 6, QImage::Format_RGBA8888_Premultiplied);
    blue.fill(QColor(0, 0, 255));
    const auto pass = std::make_shared<PixovaFilter>();
    pass->setOpenGLContext(context);
    const auto first = std::make_shared<PixovaPicture>(red, context);
    const auto second = std::make_shared<PixovaPicture>(blue, context);
    first->addTarget(pass);
    second->addTarget(pass);
    // Covers only the next frame, the striped one; the blue passes run without an announcement.
    pass->useNextFrameForImageCapture();
    processAndWait(*first);
    processAndWait(*second);
    // With two later passes, a striped framebuffer handed back too early would have been free for
    // reuse and could hold blue by now.
    processAndWait(*second);
    const QImage image = pass->newCGImageFromCurrentlyProcessedOutput();
    EXPECT_EQ(largestDifference(image, 6, 6, [&red](int x, int y) { return pixelAt(red, x, y); }), 0);
}

TEST_F(ReadBack, AFilterFeedingAViewRendersInTheViewsContext)
{
    ContextTarget view;
    const auto picture = std::make_shared<PixovaPicture>(testPicture(), view.openGLContext());
    const auto pass = std::make_shared<PixovaFilter>();
    picture->addTarget(pass);
    // The view is a local variable, so the shared pointer gets a deleter that does nothing; the
    // default one would delete an object on the stack.
    pass->addTarget(std::shared_ptr<PixovaInput>(&view, [](PixovaInput *) {}));
    pass->setOpenGLContext(view.openGLContext());
    processAndWait(*picture);
    ASSERT_TRUE(view.lastFramebuffer());
    EXPECT_EQ(view.lastFramebuffer()->context(), view.openGLContext());
    const QImage source = testPicture();
    // The test picture has partly transparent pixels, so a difference of 0 also shows that
    // premultiplied values pass through without being converted.
    EXPECT_EQ(largestDifference(view.image(), 16, 16, [&source](int x, int y) { return pixelAt(source, x, y); }), 0);
    // Takes the non-owning pointer out of the chain while the view still exists.
    pass->removeAllTargets();
}

} // namespace
} // namespace platform::gpu::test
