/*
 * Renders pictures through filter chains and measures how far the result is from expected pixels.
 * A render puts the stages and the picture in one context, announces the capture, starts the pass
 * and blocks until its completion handler has run, and only then reads the frame. A target at the
 * end of a chain instead keeps the newest framebuffer under a lock of its own and reads it back on
 * the processing queue, so work queued earlier is done by then.
 */
#include "tests/platform/gpu/GpuTestSupport.h"

#include "platform/gpu/PixovaContext.h"
#include "platform/gpu/PixovaFilterPipeline.h"
#include "platform/gpu/PixovaFramebuffer.h"
#include "platform/gpu/PixovaPicture.h"
#include "platform/gpu/ProcessingQueue.h"

#include <QtCore/QSemaphore>

#include <algorithm>
#include <cmath>

namespace platform::gpu::test {

ContextTarget::ContextTarget() : m_context(PixovaOpenGLContext::create()) {}

ContextTarget::~ContextTarget() { release(); }

void ContextTarget::newFrameReadyAtTime(double, int) { ++m_frameCount; }

// The lock keeps the frame out of the pool for as long as the target may read it. A null
// framebuffer just lets the old one go.
void ContextTarget::setInputFramebuffer(const std::shared_ptr<PixovaFramebuffer> &framebuffer, int)
{
    if (m_framebuffer) m_framebuffer->unlock();
    m_framebuffer = framebuffer;
    if (m_framebuffer) m_framebuffer->lock();
}

// The pointer comes back without a lock of its own; the frame is held by the target's lock until
// the next frame or release().
std::shared_ptr<PixovaFramebuffer> ContextTarget::lastFramebuffer() const
{
    std::shared_ptr<PixovaFramebuffer> framebuffer;
    performOnProcessingQueueSync([&] { framebuffer = m_framebuffer; });
    return framebuffer;
}

QImage ContextTarget::image() const
{
    QImage image;
    performOnProcessingQueueSync([&] {
        // Before any frame has arrived, or after release(), the result is a null image.
        if (!m_framebuffer) return;
        // The read-back gives one lock back; the target keeps its own.
        m_framebuffer->lock();
        image = m_framebuffer->newCGImageFromFramebufferContents();
    });
    return image;
}

// The frame goes back before its context is released. Both members end up null, so the destructor
// can call this again after a test has done so.
void ContextTarget::release()
{
    performOnProcessingQueueSync([&] {
        if (m_framebuffer) m_framebuffer->unlock();
        m_framebuffer.reset();
    });
    if (m_context) PixovaContext::sharedImageProcessingContext().releaseContext(m_context);
    m_context.reset();
}

namespace {

QImage premultiplied(QImage straight) { return straight.convertToFormat(QImage::Format_RGBA8888_Premultiplied); }

} // namespace

QImage testPicture()
{
    QImage image(16, 16, QImage::Format_RGBA8888);
    // Runs from fully clear to opaque and changes along the diagonals, so filters meet pixels with
    // alpha 0 as well as partial ones.
    constexpr int alphas[] = {255, 255, 200, 128, 40, 255, 0, 255};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image.setPixelColor(x, y, QColor(x * 17, 255 - y * 13, (x * y * 7 + 30) % 256, alphas[(x + y) % 8]));
    return premultiplied(image);
}

QImage overlayPicture()
{
    QImage image(16, 16, QImage::Format_RGBA8888);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image.setPixelColor(x, y, QColor(250 - x * 9, (y * 31) % 256, 90 + x * 5, (x * 16 + y * 5) % 256));
    return premultiplied(image);
}

QImage stripedPicture(int width, int height)
{
    // Holds for heights up to 7: green is 255 - 240 = 15 in row 6, but would be negative in row 7.
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixelColor(x, y, QColor((y * 60) % 256, 255 - y * 40, 20 + y * 30, 255));
    return image;
}

void drainProcessingQueue()
{
    performOnProcessingQueueSync([] {});
}

void processAndWait(PixovaPicture &picture)
{
    QSemaphore done;
    // If no pass was started there is nothing to wait for, and acquire() could block for good.
    // Otherwise the wait also keeps the semaphore alive until the handler has used it.
    if (!picture.processImageWithCompletionHandler([&done] { done.release(); })) return;
    done.acquire();
}

std::shared_ptr<PixovaOpenGLContext> captureContext()
{
    return PixovaContext::sharedImageProcessingContext().viewlessContext();
}

QImage renderThrough(const QImage &image, const std::vector<PixovaPipelineStage> &stages,
                     const std::shared_ptr<PixovaOpenGLContext> &given)
{
    const auto context = given ? given : captureContext();
    const auto picture = std::make_shared<PixovaPicture>(image, context);
    for (const PixovaPipelineStage &stage : stages) stage.output->setOpenGLContext(context);
    PixovaFilterPipeline pipeline(stages, picture);
    // Has to come before the pass: a frame that was not announced is not held, and its capture
    // gives no image.
    pipeline.useNextFrameForImageCapture();
    processAndWait(*picture);
    return pipeline.currentFilteredFrame();
}

Pixel pixelAt(const QImage &image, int x, int y)
{
    // Takes four bytes per pixel in the order R, G, B, A without converting, so the image must
    // already be in such a format.
    const uchar *bytes = image.constScanLine(y) + x * 4;
    return {bytes[0] / 255.0, bytes[1] / 255.0, bytes[2] / 255.0, bytes[3] / 255.0};
}

int largestDifference(const QImage &image, int width, int height, const std::function<Pixel(int x, int y)> &expected)
{
    if (image.width() != width || image.height() != height) return kSizeMismatch;
    const QImage pixels = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    int largest = 0;
    for (int y = 0; y < height; ++y) {
        const uchar *row = pixels.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            const Pixel want = expected(x, y);
            for (int c = 0; c < 4; ++c) {
                // Expected values are brought to the same 8-bit scale first: 0.5 becomes 128, and
                // 1.2 counts as 255.
                const int wanted = int(std::lround(std::clamp(want[size_t(c)], 0.0, 1.0) * 255.0));
                largest = std::max(largest, std::abs(int(row[x * 4 + c]) - wanted));
            }
        }
    }
    return largest;
}

} // namespace platform::gpu::test
