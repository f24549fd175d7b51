#pragma once
// The framebuffer pool. Free framebuffers are kept by kind: size, texture
// options, texture-only flag and the identifier of the context they were
// made in, so a framebuffer is only ever handed to work in its own context.
// Each kind has numbered slots; a fetch looks at the slots from the highest
// down (n-1, ..., 0) and a return files under the next free number.
//
// A released context's free framebuffers are deleted (releaseContext), so
// the pool keeps no context alive after its view has gone.
//
// Any thread; the bookkeeping runs on the processing queue.

#include "platform/gpu/PixovaTextureOptions.h"

#include <QtCore/QSize>

#include <map>
#include <memory>
#include <tuple>

namespace platform::gpu {

class PixovaFramebuffer;

class PixovaFramebufferCache {
public:
    // A framebuffer of that kind in the processing context's current
    // context, locked once: a free one when the pool has one, else a new one.
    std::shared_ptr<PixovaFramebuffer> fetchFramebufferForSize(QSize size, const PixovaTextureOptions &options,
                                                               bool onlyTexture);
    std::shared_ptr<PixovaFramebuffer> fetchFramebufferForSize(QSize size, bool onlyTexture);
    // Clears the framebuffer's locks and files it under the kind of its own context.
    void returnFramebufferToCache(const std::shared_ptr<PixovaFramebuffer> &framebuffer);
    // Drops every free framebuffer.
    void purgeAllUnassignedFramebuffers();
    // Deletes the free framebuffers of a context (processing queue, that context current).
    void releaseFramebuffersOfContext(quint64 contextIdentifier);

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
    static Kind kindOf(QSize size, const PixovaTextureOptions &options, bool onlyTexture, quint64 context);

    // Free framebuffers by kind and slot number, and the slot count of each kind.
    std::map<Kind, std::map<int, std::shared_ptr<PixovaFramebuffer>>> m_framebufferCache;
    std::map<Kind, int> m_framebufferTypeCounts;
};

} // namespace platform::gpu
