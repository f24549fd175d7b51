/*
 * Uploads each pushed picture into a pooled texture and passes it to the targets, all within one
 * synchronous step on the processing queue. A null picture, or a missing context, drops the frame
 * silently.
 */
#include "platform/gpu/PixovaMovie.h"

#include "platform/gpu/PixovaContext.h"
#include "platform/gpu/PixovaFramebuffer.h"
#include "platform/gpu/PixovaFramebufferCache.h"
#include "platform/gpu/PixovaInput.h"
#include "platform/gpu/ProcessingQueue.h"

namespace platform::gpu {

PixovaMovie::PixovaMovie(std::shared_ptr<PixovaOpenGLContext> context) : m_context(std::move(context))
{
    storeContext(m_context);
}

void PixovaMovie::processMovieFrame(const QImage &frame, double frameTime)
{
    if (frame.isNull()) return;
    performOnProcessingQueueSync([&] {
        const std::shared_ptr<PixovaOpenGLContext> context = bindingStep();
        if (!context) return;
        const std::shared_ptr<PixovaFramebuffer> framebuffer =
            PixovaContext::sharedFramebufferCache().fetchFramebufferForSize(context, frame.size(), true);
        framebuffer->uploadImage(frame);
        // The unlock handed over here pairs with the lock taken by the fetch, so the texture can
        // return to the pool.
        informTargets(framebuffer, frameTime, [&framebuffer] { framebuffer->unlock(); });
    });
}

void PixovaMovie::endProcessing()
{
    for (const auto &target : targets()) target->endProcessing();
}

} // namespace platform::gpu
