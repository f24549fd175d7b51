/*
 * Hands free framebuffers out again by kind and takes returned ones back within a byte budget. A
 * fetch reuses a free one of the same kind or creates one; a return files it and then evicts the
 * oldest while the total is too high. The slot maps, the return order and the byte total describe
 * the same set, so take() changes all three together and leaves the slot counts to its callers.
 * The queue's serial work protects this state in place of a mutex.
 */
#include "platform/gpu/PixovaFramebufferCache.h"

#include "platform/gpu/PixovaFramebuffer.h"
#include "platform/gpu/PixovaOpenGLContext.h"
#include "platform/gpu/ProcessingQueue.h"

namespace platform::gpu {

namespace {

// Lets go of framebuffers taken out of the pool, deleting each in its own
// context; the context current before is current again afterwards.
void dropKeepingTheCurrentContext(std::vector<std::shared_ptr<PixovaFramebuffer>> dropped)
{
    if (dropped.empty()) return;
    const PixovaOpenGLContext::KeepCurrent kept;
    // Cleared by hand because a parameter outlives the locals: left to the end of the function,
    // the deletions would come after kept had already restored the context.
    dropped.clear();
}

} // namespace

PixovaFramebufferCache::Kind PixovaFramebufferCache::kindOf(QSize size, const PixovaTextureOptions &options,
                                                            bool onlyTexture, quint64 context)
{
    return Kind{size.width(), size.height(), options, onlyTexture, context};
}

// The width is widened first, so the whole product is 64-bit. 1920 x 1080 gives 8,294,400 bytes:
// 16 such framebuffers fit the default budget, and the return of a 17th evicts one.
qint64 PixovaFramebufferCache::bytesOf(const Kind &kind) { return qint64(kind.width) * kind.height * 4; }

std::shared_ptr<PixovaFramebuffer> PixovaFramebufferCache::take(const Kind &kind, int slot)
{
    auto &kindSlots = m_framebufferCache[kind];
    const auto found = kindSlots.find(slot);
    if (found == kindSlots.end()) return nullptr;
    std::shared_ptr<PixovaFramebuffer> framebuffer = std::move(found->second.framebuffer);
    // The return number is the key of the other map, so it is read before the slot entry that
    // holds it is erased.
    m_leastRecentlyUsed.erase(found->second.returned);
    kindSlots.erase(found);
    m_freeBytes -= bytesOf(kind);
    return framebuffer;
}

std::shared_ptr<PixovaFramebuffer> PixovaFramebufferCache::fetchFramebufferForSize(
    const std::shared_ptr<PixovaOpenGLContext> &context, QSize size, const PixovaTextureOptions &options,
    bool onlyTexture)
{
    if (!context) return nullptr;
    std::shared_ptr<PixovaFramebuffer> framebuffer;
    performOnProcessingQueueSync([&] {
        const Kind kind = kindOf(size, options, onlyTexture, context->identifier());
        int &count = m_framebufferTypeCounts[kind];
        // Eviction leaves gaps without lowering the count, so empty slots are passed over. With
        // slots 0 to 2 filled and slot 0 evicted, fetches take slot 2, then slot 1; the next finds
        // slot 0 empty, resets the count to 0 and creates a framebuffer.
        for (int slot = count - 1; slot >= 0 && !framebuffer; --slot) {
            framebuffer = take(kind, slot);
            if (framebuffer) count = slot;
        }
        if (!framebuffer) {
            count = 0;
            framebuffer = PixovaFramebuffer::create(context, size, options, onlyTexture);
        }
    });
    framebuffer->lock();
    return framebuffer;
}

std::shared_ptr<PixovaFramebuffer> PixovaFramebufferCache::fetchFramebufferForSize(
    const std::shared_ptr<PixovaOpenGLContext> &context, QSize size, bool onlyTexture)
{
    return fetchFramebufferForSize(context, size, PixovaTextureOptions{}, onlyTexture);
}

void PixovaFramebufferCache::returnFramebufferToCache(const std::shared_ptr<PixovaFramebuffer> &framebuffer)
{
    // The locks go at once on the calling thread; the filing is queued, and the captured pointer
    // keeps the framebuffer alive until then.
    framebuffer->clearAllLocks();
    performOnProcessingQueueAsync([this, framebuffer] {
        if (!framebuffer->context()) return;
        const Kind kind = kindOf(framebuffer->size(), framebuffer->textureOptions(), framebuffer->missingFramebuffer(),
                                 framebuffer->context()->identifier());
        int &count = m_framebufferTypeCounts[kind];
        const quint64 returned = ++m_returns;
        m_framebufferCache[kind][count] = Entry{framebuffer, returned};
        m_leastRecentlyUsed.emplace(returned, std::make_pair(kind, count));
        m_freeBytes += bytesOf(kind);
        ++count;
        // The newest return has the highest number and is evicted last, but a framebuffer larger
        // than the whole budget still leaves again in this step.
        dropKeepingTheCurrentContext(evictBeyondBudget());
    });
}

std::vector<std::shared_ptr<PixovaFramebuffer>> PixovaFramebufferCache::evictBeyondBudget()
{
    std::vector<std::shared_ptr<PixovaFramebuffer>> evicted;
    while (m_freeBytes > m_byteBudget.load() && !m_leastRecentlyUsed.empty()) {
        // Copies, not references: take() erases the map node they come from.
        const auto [kind, slot] = m_leastRecentlyUsed.begin()->second;
        evicted.push_back(take(kind, slot));
    }
    return evicted;
}

template <typename Test>
std::vector<std::shared_ptr<PixovaFramebuffer>> PixovaFramebufferCache::takeAll(Test test)
{
    std::vector<std::shared_ptr<PixovaFramebuffer>> taken;
    for (auto entry = m_leastRecentlyUsed.begin(); entry != m_leastRecentlyUsed.end();) {
        // The iterator moves on before take() erases its node, which would invalidate it.
        const auto [kind, slot] = (entry++)->second;
        if (test(kind)) taken.push_back(take(kind, slot));
    }
    for (auto kind = m_framebufferTypeCounts.begin(); kind != m_framebufferTypeCounts.end();) {
        if (test(kind->first)) {
            // The key belongs to the count's node, so the slots are erased while that node still
            // exists.
            m_framebufferCache.erase(kind->first);
            kind = m_framebufferTypeCounts.erase(kind);
        } else {
            ++kind;
        }
    }
    return taken;
}

void PixovaFramebufferCache::purgeAllUnassignedFramebuffers()
{
    performOnProcessingQueueAsync([this] { dropKeepingTheCurrentContext(takeAll([](const Kind &) { return true; })); });
}

void PixovaFramebufferCache::purgeFramebuffersOfContext(quint64 contextIdentifier)
{
    performOnProcessingQueueAsync([this, contextIdentifier] {
        dropKeepingTheCurrentContext(takeAll([contextIdentifier](const Kind &kind) { return kind.context == contextIdentifier; }));
    });
}

void PixovaFramebufferCache::releaseFramebuffersOfContext(quint64 contextIdentifier)
{
    for (const auto &framebuffer :
         takeAll([contextIdentifier](const Kind &kind) { return kind.context == contextIdentifier; }))
        framebuffer->destroyInCurrentContext();
}

void PixovaFramebufferCache::setByteBudget(qint64 bytes)
{
    m_byteBudget = bytes;
    performOnProcessingQueueAsync([this] { dropKeepingTheCurrentContext(evictBeyondBudget()); });
}

qint64 PixovaFramebufferCache::byteBudget() const { return m_byteBudget; }

qint64 PixovaFramebufferCache::freeBytes() const
{
    qint64 bytes = 0;
    performOnProcessingQueueSync([&] { bytes = m_freeBytes; });
    return bytes;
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
