#pragma once
// The framebuffer pool. Free framebuffers are kept by kind: size, texture
// options, texture-only flag and the identifier of the context they were
// made in, so a framebuffer is only ever handed to work in its own context.
// Each kind has numbered slots; a fetch looks at the slots from the highest
// down (n-1, ..., 0) and a return files under the next free number.
//
// Bounded: the free framebuffers may hold at most the byte budget (4 bytes
// a pixel); a return that passes it deletes the free framebuffers returned
// longest ago (least recently used first) until the pool is within it
// again. Sizes that will not be asked for again go at once: a view whose
// size changes (a resize, or a zoom of the preview) purges its context's
// free framebuffers (purgeFramebuffersOfContext).
//
// A released context's free framebuffers are deleted (releaseContext), so
// the pool keeps no context alive after its view has gone.
//
// Any thread; the bookkeeping runs on the processing queue.

#include "platform/gpu/PixovaTextureOptions.h"

#include <QtCore/QSize>

#include <atomic>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace platform::gpu {

class PixovaFramebuffer;
class PixovaOpenGLContext;

class PixovaFramebufferCache {
public:
    static constexpr qint64 kDefaultByteBudget = qint64(128) << 20;

    // A framebuffer of that kind in `context`, locked once: a free one when
    // the pool has one, else a new one.
    std::shared_ptr<PixovaFramebuffer> fetchFramebufferForSize(const std::shared_ptr<PixovaOpenGLContext> &context,
                                                               QSize size, const PixovaTextureOptions &options,
                                                               bool onlyTexture);
    std::shared_ptr<PixovaFramebuffer> fetchFramebufferForSize(const std::shared_ptr<PixovaOpenGLContext> &context,
                                                               QSize size, bool onlyTexture);
    // Clears the framebuffer's locks and files it under the kind of its own
    // context, within the budget.
    void returnFramebufferToCache(const std::shared_ptr<PixovaFramebuffer> &framebuffer);
    // Drops every free framebuffer.
    void purgeAllUnassignedFramebuffers();
    // Drops the free framebuffers of one context.
    void purgeFramebuffersOfContext(quint64 contextIdentifier);
    // Deletes the free framebuffers of a context (processing queue, that context current).
    void releaseFramebuffersOfContext(quint64 contextIdentifier);

    // The budget of the free framebuffers' bytes; a smaller one takes
    // effect at once.
    void setByteBudget(qint64 bytes);
    qint64 byteBudget() const;
    // The bytes the free framebuffers hold (waits for the queue).
    qint64 freeBytes() const;
    // How many free framebuffers of a context the pool holds.
    int freeFramebufferCount(quint64 contextIdentifier) const;

private:
    struct Kind {
        int width;
        int height;
        PixovaTextureOptions options;
        bool onlyTexture;
        quint64 context;
        auto tie() const { return std::tie(width, height, options, onlyTexture, context); }
        bool operator<(const Kind &other) const { return tie() < other.tie(); }
    };
    struct Entry {
        std::shared_ptr<PixovaFramebuffer> framebuffer;
        // When it was returned: the smallest is the least recently used.
        quint64 returned = 0;
    };
    static Kind kindOf(QSize size, const PixovaTextureOptions &options, bool onlyTexture, quint64 context);
    static qint64 bytesOf(const Kind &kind);

    // Processing queue: takes the free entry out of the books; the framebuffer.
    std::shared_ptr<PixovaFramebuffer> take(const Kind &kind, int slot);
    // Processing queue: the least recently used free framebuffers out of the
    // pool until it is within the budget (deleted by the caller, with the
    // current context kept).
    std::vector<std::shared_ptr<PixovaFramebuffer>> evictBeyondBudget();
    // Processing queue: every free framebuffer whose kind passes the test.
    template <typename Test>
    std::vector<std::shared_ptr<PixovaFramebuffer>> takeAll(Test test);

    // Processing queue only: free framebuffers by kind and slot number, the
    // slot count of each kind, and the free ones by return order.
    std::map<Kind, std::map<int, Entry>> m_framebufferCache;
    std::map<Kind, int> m_framebufferTypeCounts;
    std::map<quint64, std::pair<Kind, int>> m_leastRecentlyUsed;
    quint64 m_returns = 0;
    qint64 m_freeBytes = 0;
    std::atomic<qint64> m_byteBudget{kDefaultByteBudget};
};

} // namespace platform::gpu
