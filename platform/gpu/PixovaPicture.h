#pragma once
// A still picture as the start of a chain, sent to the targets at every
// processing request with the indefinite frame time. Making it does no GPU
// work: the picture is uploaded on the processing queue the first time it
// is sent, into the context it works in (its first target's, else the one
// it was made for), and again should that context change.
//
// The picture is converted to premultiplied RGBA; its first row becomes
// texture row 0 (texture coordinate v = 0). A picture larger than the
// largest texture is scaled down to fit.
//
// Make it with std::make_shared.

#include "platform/gpu/PixovaOutput.h"

#include <QtCore/QSemaphore>
#include <QtCore/QSize>

#include <functional>

namespace platform::gpu {

class PixovaPicture : public PixovaOutput {
public:
    explicit PixovaPicture(const QImage &image, std::shared_ptr<PixovaOpenGLContext> context = nullptr);
    ~PixovaPicture() override;

    // Sends the picture through the targets, asynchronously on the
    // processing queue (inline when called there), then calls the handler
    // there. False, and nothing happens, while an earlier pass of this
    // picture is still queued or running.
    bool processImageWithCompletionHandler(std::function<void()> completion);
    void processImage() { processImageWithCompletionHandler({}); }

    QSize pictureSize() const { return m_pictureSize; }
    // The context given at creation (null: the first target's is used).
    const std::shared_ptr<PixovaOpenGLContext> &context() const { return m_context; }

private:
    // Processing queue, `context` current: the picture's texture in that context.
    bool uploadInto(const std::shared_ptr<PixovaOpenGLContext> &context);

    std::shared_ptr<PixovaOpenGLContext> m_context;
    // Premultiplied RGBA, kept for an upload into another context.
    QImage m_pixels;
    std::shared_ptr<PixovaFramebuffer> m_outputFramebuffer;
    QSize m_pictureSize;
    QSemaphore m_imageUpdateSemaphore{1};
};

} // namespace platform::gpu
