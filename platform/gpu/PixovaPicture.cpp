#include "platform/gpu/PixovaPicture.h"

#include "platform/gpu/PixovaContext.h"
#include "platform/gpu/PixovaFramebuffer.h"
#include "platform/gpu/PixovaFramebufferCache.h"
#include "platform/gpu/PixovaInput.h"
#include "platform/gpu/ProcessingQueue.h"

namespace platform::gpu {

PixovaPicture::PixovaPicture(const QImage &image, std::shared_ptr<PixovaOpenGLContext> context)
    : m_context(std::move(context))
{
    storeContext(m_context);
    QImage pixels = image;
    const QSize fitted = PixovaContext::sizeThatFitsWithinATextureForSize(image.size());
    if (fitted != image.size()) pixels = image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_pictureSize = pixels.size();
    if (m_pictureSize.isEmpty()) return;
    performOnProcessingQueueSync([&] {
        bindingStep();
        PixovaContext::useImageProcessingContext();
        m_outputFramebuffer = PixovaContext::sharedFramebufferCache().fetchFramebufferForSize(m_pictureSize, true);
        // The picture owns its texture for its whole life.
        m_outputFramebuffer->disableReferenceCounting();
        m_outputFramebuffer->uploadImage(pixels);
    });
}

PixovaPicture::~PixovaPicture()
{
    // Back to the pool for the next picture of this size and context.
    if (!m_outputFramebuffer) return;
    m_outputFramebuffer->enableReferenceCounting();
    m_outputFramebuffer->unlock();
}

bool PixovaPicture::processImageWithCompletionHandler(std::function<void()> completion)
{
    if (!m_imageUpdateSemaphore.tryAcquire()) return false;
    const auto self = std::static_pointer_cast<PixovaPicture>(shared_from_this());
    performOnProcessingQueueAsync([self, completion = std::move(completion)] {
        if (self->m_outputFramebuffer) {
            self->bindingStep();
            self->informTargets(self->m_outputFramebuffer, kIndefiniteFrameTime);
        }
        self->m_imageUpdateSemaphore.release();
        if (completion) completion();
    });
    return true;
}

} // namespace platform::gpu
