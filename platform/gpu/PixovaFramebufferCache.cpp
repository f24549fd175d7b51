#include "platform/gpu/PixovaFramebufferCache.h"

#include "platform/gpu/PixovaContext.h"
#include "platform/gpu/PixovaFramebuffer.h"
#include "platform/gpu/PixovaOpenGLContext.h"
#include "platform/gpu/ProcessingQueue.h"

namespace platform::gpu {

PixovaFramebufferCache::Kind PixovaFramebufferCache::kindOf(QSize size, const PixovaTextureOptions &options,
                                                            bool onlyTexture, quint64 context)
{
    return Kind{size.width(), size.height(), options, onlyTexture, context};
}

std::shared_ptr<PixovaFramebuffer> PixovaFramebufferCache::fetchFramebufferForSize(QSize size,
                                                                                   const PixovaTextureOptions &options,
                                                                                   bool onlyTexture)
{
    std::shared_ptr<PixovaFramebuffer> framebuffer;
    performOnProcessingQueueSync([&] {
        const quint64 context = PixovaContext::sharedImageProcessingContext().context()->identifier();
        const Kind kind = kindOf(size, options, onlyTexture, context);
        int &count = m_framebufferTypeCounts[kind];
        auto &kindSlots = m_framebufferCache[kind];
        for (int slot = count - 1; slot >= 0 && !framebuffer; --slot) {
            const auto found = kindSlots.find(slot);
            if (found == kindSlots.end()) continue;
            framebuffer = found->second;
            kindSlots.erase(found);
            count = slot;
        }
        if (!framebuffer) {
            count = 0;
            framebuffer = PixovaFramebuffer::create(size, options, onlyTexture);
        }
    });
    framebuffer->lock();
    return framebuffer;
}

std::shared_ptr<PixovaFramebuffer> PixovaFramebufferCache::fetchFramebufferForSize(QSize size, bool onlyTexture)
{
    return fetchFramebufferForSize(size, PixovaTextureOptions{}, onlyTexture);
}

void PixovaFramebufferCache::returnFramebufferToCache(const std::shared_ptr<PixovaFramebuffer> &framebuffer)
{
    framebuffer->clearAllLocks();
    performOnProcessingQueueAsync([this, framebuffer] {
        if (!framebuffer->context()) return;
        const Kind kind = kindOf(framebuffer->size(), framebuffer->textureOptions(), framebuffer->missingFramebuffer(),
                                 framebuffer->context()->identifier());
        int &count = m_framebufferTypeCounts[kind];
        m_framebufferCache[kind][count] = framebuffer;
        ++count;
    });
}

void PixovaFramebufferCache::purgeAllUnassignedFramebuffers()
{
    performOnProcessingQueueAsync([this] {
        m_framebufferCache.clear();
        m_framebufferTypeCounts.clear();
    });
}

void PixovaFramebufferCache::releaseFramebuffersOfContext(quint64 contextIdentifier)
{
    for (auto kind = m_framebufferCache.begin(); kind != m_framebufferCache.end();) {
        if (kind->first.context != contextIdentifier) {
            ++kind;
            continue;
        }
        for (auto &entry : kind->second) entry.second->destroyInCurrentContext();
        m_framebufferTypeCounts.erase(kind->first);
        kind = m_framebufferCache.erase(kind);
    }
}

int PixovaFramebufferCache::freeFramebufferCount(quint64 contextIdentifier) const
{
    int count = 0;
    performOnProcessingQueueSync([&] {
        for (const auto &[kind, kindSlots] : m_framebufferCache)
            if (kind.context == contextIdentifier) count += int(kindSlots.size());
    });
    return count;
}

} // namespace platform::gpu
