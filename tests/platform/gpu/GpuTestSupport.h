#pragma once
// Helpers of the GPU package tests: a target that owns a context (as an
// output view does), small pictures, and running a picture through a chain.

#include "platform/gpu/PixovaInput.h"
#include "platform/gpu/PixovaOpenGLContext.h"
#include "platform/gpu/PixovaPipelineStage.h"

#include <QtGui/QImage>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace platform::gpu {
class PixovaFramebuffer;
class PixovaPicture;
} // namespace platform::gpu

namespace platform::gpu::test {

// The end of a chain with a context of its own: keeps the last frame
// (locked) and reads it back in its context.
class ContextTarget : public PixovaInput {
public:
    ContextTarget();
    ~ContextTarget() override;

    void newFrameReadyAtTime(double frameTime, int textureIndex) override;
    void setInputFramebuffer(const std::shared_ptr<PixovaFramebuffer> &framebuffer, int textureIndex) override;
    void setInputSize(QSize, int) override {}
    int nextAvailableTextureIndex() const override { return 0; }
    std::shared_ptr<PixovaOpenGLContext> openGLContext() const override { return m_context; }

    int frameCount() const { return m_frameCount; }
    std::shared_ptr<PixovaFramebuffer> lastFramebuffer() const;
    // The last frame read back (first row = the framebuffer's bottom row).
    QImage image() const;
    // Lets go of the last frame and releases the context, as a view does when it goes.
    void release();

private:
    std::shared_ptr<PixovaOpenGLContext> m_context;
    std::shared_ptr<PixovaFramebuffer> m_framebuffer;
    int m_frameCount = 0;
};

// Premultiplied RGBA pixel as four doubles 0 .. 1.
using Pixel = std::array<double, 4>;

// A 16 by 16 picture of varied colours and coverages (premultiplied).
QImage testPicture();
// A second 16 by 16 picture, partly transparent, for two-input filters.
QImage overlayPicture();
// A picture whose rows are each one plain colour, different from row to row.
QImage stripedPicture(int width, int height);

// Waits until every block queued on the processing queue so far has run.
void drainProcessingQueue();
// Processes the picture and waits for the pass to finish.
void processAndWait(PixovaPicture &picture);

// The context tests hand to chains that end in a capture: the processing
// context's offscreen one.
std::shared_ptr<PixovaOpenGLContext> captureContext();

// Runs the picture through the stages (the last one captures) and returns
// the captured frame; every stage and the picture are given `context`
// (the capture context when none).
QImage renderThrough(const QImage &picture, const std::vector<PixovaPipelineStage> &stages,
                     const std::shared_ptr<PixovaOpenGLContext> &context = nullptr);

Pixel pixelAt(const QImage &image, int x, int y);
// The largest difference of any component, in 8-bit steps, between the
// image and the expected pixels (row by row); kSizeMismatch when the image
// (a null one included) has another size.
inline constexpr int kSizeMismatch = 1000;
int largestDifference(const QImage &image, int width, int height, const std::function<Pixel(int x, int y)> &expected);

} // namespace platform::gpu::test
