// The framebuffer pool: slots handed out from the top, kinds kept apart by
// size, options, texture-only flag and context, the byte budget with the
// least recently used going first, and purges of one context or all.

#include "tests/platform/gpu/GpuTestSupport.h"

#include "platform/gpu/PixovaContext.h"
#include "platform/gpu/PixovaFramebuffer.h"
#include "platform/gpu/PixovaFramebufferCache.h"

#include <gtest/gtest.h>

namespace platform::gpu::test {
namespace {

// Works on the one pool all tests share, so anything a test leaves there is still present for the
// next. The two contexts are created anew for each test, and free counts are asked by context
// identifier.
class FramebufferPool : public testing::Test {
protected:
    void SetUp() override
    {
        first = PixovaOpenGLContext::create();
        second = PixovaOpenGLContext::create();
        ASSERT_TRUE(first && second) << "no OpenGL 3.2 core context (run under xvfb-run on Mesa)";
    }
    void TearDown() override
    {
        // The budget belongs to the shared pool and outlives the test. Left at the 128 bytes one
        // test sets, it would make later tests lose framebuffers they expect to find free.
        pool().setByteBudget(PixovaFramebufferCache::kDefaultByteBudget);
        shared().releaseContext(first);
        shared().releaseContext(second);
    }
    static PixovaContext &shared() { return PixovaContext::sharedImageProcessingContext(); }
    static PixovaFramebufferCache &pool() { return PixovaContext::sharedFramebufferCache(); }
    std::shared_ptr<PixovaFramebuffer> fetch(QSize size = QSize(8, 4), bool onlyTexture = false) const
    {
        return fetchIn(first, size, onlyTexture);
    }
    static std::shared_ptr<PixovaFramebuffer> fetchIn(const std::shared_ptr<PixovaOpenGLContext> &context,
                                                      QSize size = QSize(8, 4), bool onlyTexture = false)
    {
        return pool().fetchFramebufferForSize(context, size, onlyTexture);
    }

    std::shared_ptr<PixovaOpenGLContext> first;
    std::shared_ptr<PixovaOpenGLContext> second;
};

TEST_F(FramebufferPool, AFetchedFramebufferIsLockedOnceAndRemembersItsContext)
{
    const auto framebuffer = fetch();
    // The fetch itself takes this lock, so a test hands a framebuffer back with a single unlock().
    EXPECT_EQ(framebuffer->referenceCount(), 1);
    EXPECT_EQ(framebuffer->context(), first);
    EXPECT_NE(framebuffer->framebuffer(), 0u);
    EXPECT_NE(framebuffer->texture(), 0u);
}

TEST_F(FramebufferPool, SlotsAreHandedOutFromTheHighestDown)
{
    // All three are held at the same time, so the fetches cannot return one framebuffer twice.
    const auto a = fetch();
    const auto b = fetch();
    const auto c = fetch();
    // Returned in this order, they fill slots 0, 1 and 2.
    a->unlock();
    b->unlock();
    c->unlock();
    EXPECT_EQ(pool().freeFramebufferCount(first->identifier()), 3);
    // The lock of each fetch is kept, so the framebuffer stays out and the next fetch has to reach
    // one slot lower: c from slot 2, b from slot 1, then a from slot 0.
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
    // Each row differs from the default fetch (8 x 4, with framebuffer, first context) in one
    // property. 4 x 8 holds as many bytes as 8 x 4, so only a key that keeps width and height
    // apart can tell them from each other.
    const Case cases[] = {
        {"another context", QSize(8, 4), false, true},
        {"texture only", QSize(8, 4), true, false},
        {"another size", QSize(4, 8), false, false},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        const auto returned = fetch();
        // One framebuffer of the default kind is now free, and the odd fetch below must pass it
        // over.
        returned->unlock();
        const auto fetched = fetchIn(row.otherContext ? second : first, row.size, row.onlyTexture);
        EXPECT_NE(fetched, returned);
        EXPECT_EQ(fetched->context(), row.otherContext ? second : first);
        EXPECT_EQ(fetched->missingFramebuffer(), row.onlyTexture);
        // The free framebuffer was not used up by the other kind. This fetch also takes it out
        // again, so the next row starts without a free one of the default kind.
        EXPECT_EQ(fetch(), returned);
    }
}

TEST_F(FramebufferPool, UnlockingHandsBackOnlyAtTheLastUnlock)
{
    const auto framebuffer = fetch();
    // The count goes 1, 2, 1, 0 through this test, and only the step to 0 files the framebuffer as
    // free.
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
    // An unlock made while counting is disabled is not made up for later: after enabling, the lock
    // of the fetch still stands and needs an unlock of its own.
    framebuffer->unlock();
    EXPECT_EQ(pool().freeFramebufferCount(first->identifier()), 0);
    framebuffer->enableReferenceCounting();
    framebuffer->unlock();
    EXPECT_EQ(pool().freeFramebufferCount(first->identifier()), 1);
}

TEST_F(FramebufferPool, PurgingDropsEveryFreeFramebufferOrThoseOfOneContext)
{
    // The returned pointer is dropped at the end of the statement, so from here on the pool is
    // what keeps the framebuffer.
    fetch()->unlock();
    fetchIn(second)->unlock();
    pool().purgeFramebuffersOfContext(first->identifier());
    EXPECT_EQ(pool().freeFramebufferCount(first->identifier()), 0);
    EXPECT_EQ(pool().freeFramebufferCount(second->identifier()), 1);
    // Fills the first context's share again, so that the full purge has something to drop in both
    // contexts.
    fetch()->unlock();
    pool().purgeAllUnassignedFramebuffers();
    EXPECT_EQ(pool().freeFramebufferCount(first->identifier()), 0);
    EXPECT_EQ(pool().freeFramebufferCount(second->identifier()), 0);
    EXPECT_EQ(pool().freeBytes(), 0);
}

// 8 x 4 framebuffers hold 128 bytes, so a budget of 384 keeps three.
TEST_F(FramebufferPool, TheLeastRecentlyReturnedGoFirstBeyondTheBudget)
{
    // Free bytes are summed over all contexts, so leftovers of earlier tests would count against
    // the 384.
    pool().purgeAllUnassignedFramebuffers();
    pool().setByteBudget(384);
    const auto a = fetch();
    const auto b = fetch();
    const auto c = fetch();
    const auto d = fetchIn(second);
    const auto tall = fetch(QSize(4, 8));
    // The order of return sets the order of eviction: a is the oldest, then b, then c. Together
    // they fill the budget exactly, which does not yet push anything out.
    for (const auto &framebuffer : {a, b, c}) framebuffer->unlock();
    EXPECT_EQ(pool().freeBytes(), 384);
    // Each further return puts out the framebuffer returned longest ago,
    // whatever its kind or context.
    d->unlock();
    // d pushed out a, leaving b, c and d; tall then pushes out b, leaving c, d and tall. The first
    // context therefore keeps two, c and tall.
    EXPECT_EQ(pool().freeBytes(), 384);
    tall->unlock();
    EXPECT_EQ(pool().freeBytes(), 384);
    EXPECT_EQ(pool().freeFramebufferCount(first->identifier()), 2);
    EXPECT_EQ(fetch(QSize(4, 8)), tall);
    EXPECT_EQ(fetchIn(second), d);
    EXPECT_EQ(fetch(), c);
    const auto made = fetch();
    // The test still holds a and b, so a new framebuffer cannot have the address of either and
    // comparing pointers is enough.
    EXPECT_NE(made, a);
    EXPECT_NE(made, b);
    // A framebuffer larger than the whole budget is not kept.
    fetch(QSize(16, 16))->unlock();
    EXPECT_EQ(pool().freeBytes(), 0);
    // A smaller budget puts out what no longer fits at once.
    for (const auto &framebuffer : {made, c}) framebuffer->unlock();
    // 256 bytes are free here and made was returned before c, so made goes and c stays.
    pool().setByteBudget(128);
    EXPECT_EQ(pool().freeBytes(), 128);
    EXPECT_EQ(fetch(), c);
}

} // namespace
} // namespace platform::gpu::test
