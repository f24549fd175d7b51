/*
 * Turns an image into a frame that can be sent down a chain repeatedly. The constructor only
 * prepares pixels; each request takes the single semaphore slot, moves to the processing queue,
 * binds a context, uploads if the texture is not already in that context, and informs the targets.
 * The framebuffer is kept between requests.
 */
#include "platform/gpu/PixovaPicture.h"

#include "platform/gpu/PixovaContext.h"
#include "platform/gpu/PixovaFramebuffer.h"
#include "platform/gpu/PixovaFramebufferCache.h"
#include "platform/gpu/PixovaInput.h"
#include "platform/gpu/PixovaOpenGLContext.h"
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
    // An empty image leaves m_pixels null, so uploadInto() returns false and no target is
    // informed, though the completion handler still runs.
    if (!m_pictureSize.isEmpty()) m_pixels = pixels.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
}

PixovaPicture::~PixovaPicture()
{
    // Back to the pool for the next picture of this size and context.
    if (!m_outputFramebuffer) return;
    // uploadInto() turned counting off, so it is turned on again before unlock() gives up the
    // picture's hold.
    m_outputFramebuffer->enableReferenceCounting();
    m_outputFramebuffer->unlock();
}

bool PixovaPicture::uploadInto(const std::shared_ptr<PixovaOpenGLContext> &context)
{
    if (m_pixels.isNull()) return false;
    if (m_outputFramebuffer && m_outputFramebuffer->context() == context) return true;
    if (m_outputFramebuffer) {
        m_outputFramebuffer->enableReferenceCounting();
        m_outputFramebuffer->unlock();
    }
    m_outputFramebuffer = PixovaContext::sharedFramebufferCache().fetchFramebufferForSize(context, m_pictureSize, true);
    if (!m_outputFramebuffer) return false;
    // The picture owns its texture for its whole life.
    m_outputFramebuffer->disableReferenceCounting();
    m_outputFramebuffer->uploadImage(m_pixels);
    return true;
}

bool PixovaPicture::processImageWithCompletionHandler(std::function<void()> completion)
{
    // Does not wait: a request made during an earlier pass is refused, and its completion handler
    // is never called.
    if (!m_imageUpdateSemaphore.tryAcquire()) return false;
    const auto self = std::static_pointer_cast<PixovaPicture>(shared_from_this());
    performOnProcessingQueueAsync([self, completion = std::move(completion)] {
        const std::shared_ptr<PixovaOpenGLContext> context = self->bindingStep();
        if (context && self->uploadInto(context)) self->informTargets(self->m_outputFramebuffer, kIndefiniteFrameTime);
        // Released on failure too, and before the handler runs, so the handler can itself start
        // the next pass.
        self->m_imageUpdateSemaphore.release();
        if (completion) completion();
    });
    return true;
}

} // namespace platform::gpu
