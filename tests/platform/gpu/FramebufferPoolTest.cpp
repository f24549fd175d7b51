// The framebuffer pool: slots handed out from the top, kinds kept apart by
// size, options, texture-only flag and context.

#include "tests/platform/gpu/GpuTestSupport.h"

#include "platform/gpu/PixovaContext.h"
#include "platform/gpu/PixovaFramebuffer.h"
#include "platform/gpu/PixovaFramebufferCache.h"

#include <gtest/gtest.h>

namespace platform::gpu::test {
namespace {

class FramebufferPool : public testing::Test {
protected:
    void SetUp() override
    {
        first = PixovaOpenGLContext::create();
        second = PixovaOpenGLContext::create();
        ASSERT_TRUE(first && second) << "no OpenGL 3.2 core context (run under xvfb-run on Mesa)";
        shared().setContext(first);
    }
    void TearDown() override
    {
        shared().setContext(nullptr);
        shared().releaseContext(first);
        shared().releaseContext(second);
    }
    static PixovaContext &shared() { return PixovaContext::sharedImageProcessingContext(); }
    static PixovaFramebufferCache &pool() { return PixovaContext::sharedFramebufferCache(); }
    static std::shared_ptr<PixovaFramebuffer> fetch(QSize size = QSize(8, 4), bool onlyTexture = false)
    {
        return pool().fetchFramebufferForSize(size, onlyTexture);
    }

    std::shared_ptr<PixovaOpenGLContext> first;
    std::shared_ptr<PixovaOpenGLContext> second;
};

TEST_F(FramebufferPool, AFetchedFramebufferIsLockedOnceAndRemembersItsContext)
{
    const auto framebuffer = fetch();
    EXPECT_EQ(framebuffer->referenceCount(), 1);
    EXPECT_EQ(framebuffer->context(), first);
    EXPECT_NE(framebuffer->framebuffer(), 0u);
    EXPECT_NE(framebuffer->texture(), 0u);
}

TEST_F(FramebufferPool, SlotsAreHandedOutFromTheHighestDown)
{
    const auto a = fetch();
    const auto b = fetch();
    const auto c = fetch();
    // Returned in this order, they fill slots 0, 1 and 2.
    a->unlock();
    b->unlock();
    c->unlock();
    EXPECT_EQ(pool().freeFramebufferCount(first->identifier()), 3);
    EXPECT_EQ(fetch(), c);
    EXPECT_EQ(fetch(), b);
    const auto last = fetch();
    EXPECT_EQ(last, a);
    EXPECT_EQ(pool().freeFramebufferCount(first->identifier()), 0);
    // A return after them files under slot 0 again, and comes back first.
    last->unlock();
    EXPECT_EQ(fetch(), a);
}

TEST_F(FramebufferPool, KindsAreKeptApart)
{
    struct Case {
        const char *name;
        QSize size;
        bool onlyTexture;
        bool otherContext;
    };
    const Case cases[] = {
        {"another context", QSize(8, 4), false, true},
        {"texture only", QSize(8, 4), true, false},
        {"another size", QSize(4, 8), false, false},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        shared().setContext(first);
        const auto returned = fetch();
        returned->unlock();
        shared().setContext(row.otherContext ? second : first);
        const auto fetched = fetch(row.size, row.onlyTexture);
        EXPECT_NE(fetched, returned);
        EXPECT_EQ(fetched->context(), row.otherContext ? second : first);
        EXPECT_EQ(fetched->missingFramebuffer(), row.onlyTexture);
        shared().setContext(first);
        EXPECT_EQ(fetch(), returned);
    }
}

TEST_F(FramebufferPool, UnlockingHandsBackOnlyAtTheLastUnlock)
{
    const auto framebuffer = fetch();
    framebuffer->lock();
    framebuffer->unlock();
    EXPECT_EQ(pool().freeFramebufferCount(first->identifier()), 0);
    framebuffer->unlock();
    EXPECT_EQ(pool().freeFramebufferCount(first->identifier()), 1);
}

TEST_F(FramebufferPool, AFramebufferWithCountingDisabledStaysOut)
{
    const auto framebuffer = fetch();
    framebuffer->disableReferenceCounting();
    framebuffer->unlock();
    EXPECT_EQ(pool().freeFramebufferCount(first->identifier()), 0);
    framebuffer->enableReferenceCounting();
    framebuffer->unlock();
    EXPECT_EQ(pool().freeFramebufferCount(first->identifier()), 1);
}

TEST_F(FramebufferPool, PurgingDropsEveryFreeFramebuffer)
{
    fetch()->unlock();
    shared().setContext(second);
    fetch()->unlock();
    pool().purgeAllUnassignedFramebuffers();
    EXPECT_EQ(pool().freeFramebufferCount(first->identifier()), 0);
    EXPECT_EQ(pool().freeFramebufferCount(second->identifier()), 0);
}

} // namespace
} // namespace platform::gpu::test
