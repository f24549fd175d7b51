// Filters bound to the context of the output they feed: programs per
// context, rebinding, uniforms that outlive a rebind, and contexts that go
// away without leaving programs or framebuffers behind.

#include "tests/platform/gpu/GpuTestSupport.h"

#include "platform/gpu/PixovaContext.h"
#include "platform/gpu/PixovaFilter.h"
#include "platform/gpu/PixovaFilterPipeline.h"
#include "platform/gpu/PixovaFramebufferCache.h"
#include "platform/gpu/PixovaGLProgram.h"
#include "platform/gpu/PixovaPicture.h"
#include "platform/gpu/ProcessingQueue.h"
#include "platform/gpu/filters/PixovaBrightnessFilter.h"

#include <gtest/gtest.h>

#include <set>

namespace platform::gpu::test {
namespace {

// Gives 0 for a filter without a program, so a missing program appears as a failed comparison
// instead of a null access.
quint64 programContext(PixovaFilter &filter)
{
    const auto program = filter.filterProgram();
    return program ? program->contextIdentifier() : 0;
}

// A filter made without targets, handed `context` by its owner.
std::shared_ptr<PixovaFilter> filterIn(const std::shared_ptr<PixovaOpenGLContext> &context)
{
    auto filter = std::make_shared<PixovaFilter>();
    filter->setOpenGLContext(context);
    return filter;
}

class ContextBinding : public testing::Test {
protected:
    // GoogleTest skips the test body after a fatal failure here, so the tests can use both
    // contexts without checking them again.
    void SetUp() override
    {
        first = std::make_shared<ContextTarget>();
        second = std::make_shared<ContextTarget>();
        ASSERT_TRUE(first->openGLContext()) << "no OpenGL 3.2 core context (run under xvfb-run on Mesa)";
        ASSERT_TRUE(second->openGLContext());
    }

    std::shared_ptr<ContextTarget> first;
    std::shared_ptr<ContextTarget> second;
};

TEST_F(ContextBinding, ProgramsAreSharedWithinAContextAndSeparateBetweenContexts)
{
    const auto a1 = filterIn(first->openGLContext());
    const auto a2 = filterIn(first->openGLContext());
    const auto b1 = filterIn(second->openGLContext());

    ASSERT_TRUE(a1->filterProgram());
    // The programs themselves are compared, so two filters of one kind must receive the same
    // object and not two equal ones.
    EXPECT_EQ(a1->filterProgram(), a2->filterProgram());
    EXPECT_NE(a1->filterProgram(), b1->filterProgram());
    EXPECT_EQ(programContext(*a1), first->openGLContext()->identifier());
    EXPECT_EQ(programContext(*b1), second->openGLContext()->identifier());
    EXPECT_EQ(a1->recordedContext(), first->openGLContext());
}

TEST_F(ContextBinding, AFilterWorksInItsFirstTargetsContextWhateverItWasGiven)
{
    // `givenSecond` matters only when `given` is set. Whatever context is handed over first, the
    // outcome has to be the target's.
    struct Case {
        const char *name;
        bool given;
        bool givenSecond;
    };
    for (const Case &row : {Case{"no context", false, false}, Case{"another context", true, false},
                            Case{"the target's context", true, true}}) {
        SCOPED_TRACE(row.name);
        const auto filter = std::make_shared<PixovaFilter>();
        if (row.given) filter->setOpenGLContext(row.givenSecond ? second->openGLContext() : first->openGLContext());
        filter->addTarget(second);
        EXPECT_EQ(programContext(*filter), second->openGLContext()->identifier());
        EXPECT_EQ(filter->recordedContext(), second->openGLContext());
    }
}

TEST_F(ContextBinding, AFilterFollowsItsTargetIntoAnotherContext)
{
    const auto filter = filterIn(first->openGLContext());
    const auto program = filter->filterProgram();
    ASSERT_TRUE(program);
    filter->addTarget(second);
    EXPECT_EQ(programContext(*filter), second->openGLContext()->identifier());
    // Losing its targets doesn't unbind a filter; it keeps the last context.
    filter->removeAllTargets();
    // Back in the context it was last bound to: the program cache's one.
    EXPECT_EQ(programContext(*filter), second->openGLContext()->identifier());
    // With no target attached, the context handed over decides again, and the program made at the
    // start is found instead of a new one.
    filter->setOpenGLContext(first->openGLContext());
    EXPECT_EQ(filter->filterProgram(), program);
}

TEST_F(ContextBinding, WithoutATargetOrAContextAFilterDoesNoGpuWork)
{
    // There is no process-wide current context to fall back on.
    const auto filter = std::make_shared<PixovaFilter>();
    EXPECT_FALSE(filter->filterProgram());
    EXPECT_FALSE(filter->openGLContext());
    // Neither the picture nor the filter has a context. Processing must still come to an end, and
    // afterwards the filter must have recorded none.
    const auto picture = std::make_shared<PixovaPicture>(testPicture());
    picture->addTarget(filter);
    processAndWait(*picture);
    EXPECT_FALSE(filter->recordedContext());
}

TEST_F(ContextBinding, AUniformSetBeforeConnectingReachesTheRenderAndSurvivesARebind)
{
    const QImage picture = testPicture();
    const auto expected = [&picture](int x, int y) {
        Pixel p = pixelAt(picture, x, y);
        // Colours are premultiplied, so the step is scaled by alpha and capped at alpha. With
        // alpha 0.5 a channel of 0.2 becomes 0.2 + 0.125 = 0.325, while 0.45 would reach 0.575 and
        // is cut to 0.5.
        for (int c = 0; c < 3; ++c) p[size_t(c)] = std::clamp(p[size_t(c)] + 0.25 * p[3], 0.0, p[3]);
        return p;
    };
    const auto brightness = std::make_shared<PixovaBrightnessFilter>();
    // Set once, before the filter has a target or a context. The value must be kept by the filter
    // and applied to the program of each context in turn.
    brightness->setBrightness(0.25f);

    // The same brightness filter serves both rounds, whereas the picture and the pipeline are
    // built anew in the context of the round's target.
    for (const auto &target : {first, second}) {
        SCOPED_TRACE(target == first ? "first context" : "after the rebind");
        const auto input = std::make_shared<PixovaPicture>(picture, target->openGLContext());
        PixovaFilterPipeline pipeline({brightness}, input, target);
        processAndWait(*input);
        EXPECT_EQ(programContext(*brightness), target->openGLContext()->identifier());
        EXPECT_LE(largestDifference(target->image(), 16, 16, expected), 2);
    }
}

TEST(ContextOwnership, ContextsAreMadeByTheirOwnersNeverOnTheQueue)
{
    // Made on the main thread: the queue never waits for it, and it never
    // waits for the queue.
    const auto made = PixovaOpenGLContext::create();
    ASSERT_TRUE(made) << "no OpenGL 3.2 core context (run under xvfb-run on Mesa)";
    std::shared_ptr<PixovaOpenGLContext> onQueue;
    // The call waits for the lambda, so the captured reference stays valid and the result can be
    // read on the next line.
    performOnProcessingQueueSync([&] { onQueue = PixovaOpenGLContext::create(); });
    EXPECT_FALSE(onQueue);
    // The offscreen context of chains without a view exists from the start.
    EXPECT_TRUE(PixovaContext::sharedImageProcessingContext().viewlessContext());
    EXPECT_GT(PixovaContext::maximumTextureSizeForThisDevice(), 0);
    // The caller that made the context also hands it back for release.
    PixovaContext::sharedImageProcessingContext().releaseContext(made);
}

TEST(ContextLifetime, ContextIdentifiersAreNeverReused)
{
    std::set<quint64> seen;
    for (int i = 0; i < 5; ++i) {
        auto context = PixovaOpenGLContext::create();
        ASSERT_TRUE(context);
        // insert() reports false for a value already in the set. Each context is released before
        // the next is made, when a handle or an address could come round again.
        EXPECT_TRUE(seen.insert(context->identifier()).second);
        PixovaContext::sharedImageProcessingContext().releaseContext(context);
    }
}

TEST(ContextLifetime, ANewContextNeverFindsAnEarlierContextsPrograms)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Contexts made one after another often reuse the same address.
        auto target = std::make_shared<ContextTarget>();
        const auto filter = filterIn(target->openGLContext());
        // A program found under a stale entry would belong to a context that is gone, so the test
        // checks both which context the program names and that it is initialized.
        ASSERT_TRUE(filter->filterProgram());
        EXPECT_EQ(programContext(*filter), target->openGLContext()->identifier());
        EXPECT_TRUE(filter->filterProgram()->isInitialized());
        target->release();
    }
}

TEST(ContextLifetime, ReleasingAContextFreesItsProgramsAndPooledFramebuffers)
{
    PixovaContext &shared = PixovaContext::sharedImageProcessingContext();
    auto target = std::make_shared<ContextTarget>();
    // A weak pointer watches the context without keeping it alive, which the last check depends
    // on.
    const std::weak_ptr<PixovaOpenGLContext> watched = target->openGLContext();
    // Copied now, because the caches are asked about this context after it has been released.
    const quint64 identifier = target->openGLContext()->identifier();
    {
        const auto input = std::make_shared<PixovaPicture>(testPicture(), target->openGLContext());
        const auto brightness = std::make_shared<PixovaBrightnessFilter>();
        // Two different filters, so two programs are expected in the cache below.
        PixovaFilterPipeline pipeline({std::make_shared<PixovaFilter>(), brightness}, input, target);
        processAndWait(*input);
        ASSERT_EQ(target->frameCount(), 1);
        // Cuts the link to the chain, so that the filters and the picture can go at the end of
        // this block.
        input->removeAllTargets();
    }
    // The frame the target held, the filters' frames and the picture's texture are free now.
    performOnProcessingQueueSync([&] { target->setInputFramebuffer(nullptr, 0); });
    // Waits for work still queued, so that frames given back there are counted below.
    drainProcessingQueue();
    EXPECT_EQ(shared.cachedProgramCount(identifier), 2);
    EXPECT_GE(shared.framebufferCache().freeFramebufferCount(identifier), 2);

    target->release();
    // The queue is drained again before counting, so cleanup passed to it has finished.
    drainProcessingQueue();
    EXPECT_EQ(shared.cachedProgramCount(identifier), 0);
    EXPECT_EQ(shared.framebufferCache().freeFramebufferCount(identifier), 0);
    // The target goes first, so that its own reference can't be what keeps the context alive.
    target.reset();
    EXPECT_TRUE(watched.expired()) << "something still holds the released context";
}

} // namespace
} // namespace platform::gpu::test
