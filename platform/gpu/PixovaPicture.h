#pragma once
// A still picture as the start of a chain. The picture is uploaded once,
// at creation, into a texture of the context it is made for (the given
// one, else the processing context's current one) and sent to the targets
// at every processing request with the indefinite frame time.
//
// The picture is converted to premultiplied RGBA; its first row becomes
// texture row 0 (texture coordinate v = 0). A picture larger than the
// largest texture is scaled down to fit.
//
// Make it with std::make_shared; creation blocks until the upload is done.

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
    // processing queue (in the binding step's context), then calls the
    // handler there. False, and nothing happens, while an earlier pass of
    // this picture is still queued or running.
    bool processImageWithCompletionHandler(std::function<void()> completion);
    void processImage() { processImageWithCompletionHandler({}); }

    QSize pictureSize() const { return m_pictureSize; }
    // The context given at creation (null: the current one was used).
    const std::shared_ptr<PixovaOpenGLContext> &context() const { return m_context; }

private:
    std::shared_ptr<PixovaOpenGLContext> m_context;
    std::shared_ptr<PixovaFramebuffer> m_outputFramebuffer;
    QSize m_pictureSize;
    QSemaphore m_imageUpdateSemaphore{1};
};

} // namespace platform::gpu
