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

PixovaContext &processing() { return PixovaContext::sharedImageProcessingContext(); }

quint64 programContext(const PixovaFilter &filter)
{
    const auto program = filter.filterProgram();
    return program ? program->contextIdentifier() : 0;
}

class ContextBinding : public testing::Test {
protected:
    void SetUp() override
    {
        first = std::make_shared<ContextTarget>();
        second = std::make_shared<ContextTarget>();
        ASSERT_TRUE(first->openGLContext()) << "no OpenGL 3.2 core context (run under xvfb-run on Mesa)";
        ASSERT_TRUE(second->openGLContext());
    }
    void TearDown() override { processing().setContext(nullptr); }

    std::shared_ptr<ContextTarget> first;
    std::shared_ptr<ContextTarget> second;
};

TEST_F(ContextBinding, ProgramsAreSharedWithinAContextAndSeparateBetweenContexts)
{
    processing().setContext(first->openGLContext());
    const auto a1 = std::make_shared<PixovaFilter>();
    const auto a2 = std::make_shared<PixovaFilter>();
    processing().setContext(second->openGLContext());
    const auto b1 = std::make_shared<PixovaFilter>();

    ASSERT_TRUE(a1->filterProgram());
    EXPECT_EQ(a1->filterProgram(), a2->filterProgram());
    EXPECT_NE(a1->filterProgram(), b1->filterProgram());
    EXPECT_EQ(programContext(*a1), first->openGLContext()->identifier());
    EXPECT_EQ(programContext(*b1), second->openGLContext()->identifier());
    EXPECT_EQ(a1->recordedContext(), first->openGLContext());
}

TEST_F(ContextBinding, RebindingMovesTheFilterToItsFirstTargetsContext)
{
    // Whatever the argument (other than the recorded context), a filter
    // that feeds a view ends bound to the view's context.
    struct Case {
        const char *name;
        bool passSecond;
    };
    for (const Case &row : {Case{"no context", false}, Case{"the target's context", true}}) {
        SCOPED_TRACE(row.name);
        processing().setContext(first->openGLContext());
        const auto filter = std::make_shared<PixovaFilter>();
        filter->addTarget(second);
        filter->setOpenGLContext(row.passSecond ? second->openGLContext() : nullptr);
        EXPECT_EQ(programContext(*filter), second->openGLContext()->identifier());
        EXPECT_EQ(filter->recordedContext(), second->openGLContext());
    }
}

TEST_F(ContextBinding, RebindingWithTheRecordedContextDoesNothing)
{
    processing().setContext(first->openGLContext());
    const auto filter = std::make_shared<PixovaFilter>();
    const auto program = filter->filterProgram();
    filter->addTarget(second);
    filter->setOpenGLContext(first->openGLContext());
    EXPECT_EQ(filter->filterProgram(), program);
    EXPECT_EQ(filter->recordedContext(), first->openGLContext());
}

TEST_F(ContextBinding, RebindingWithoutTargetsBindsToTheCurrentContext)
{
    processing().setContext(first->openGLContext());
    const auto filter = std::make_shared<PixovaFilter>();
    processing().setContext(second->openGLContext());
    filter->setOpenGLContext(nullptr);
    EXPECT_EQ(programContext(*filter), second->openGLContext()->identifier());
}

TEST_F(ContextBinding, AUniformSetBeforeConnectingReachesTheRenderAndSurvivesARebind)
{
    const QImage picture = testPicture();
    const auto expected = [&picture](int x, int y) {
        Pixel p = pixelAt(picture, x, y);
        for (int c = 0; c < 3; ++c) p[size_t(c)] = std::clamp(p[size_t(c)] + 0.25 * p[3], 0.0, p[3]);
        return p;
    };
    processing().setContext(first->openGLContext());
    const auto brightness = std::make_shared<PixovaBrightnessFilter>();
    brightness->setBrightness(0.25f);

    for (const auto &target : {first, second}) {
        SCOPED_TRACE(target == first ? "first context" : "after the rebind");
        processing().setContext(target->openGLContext());
        const auto input = std::make_shared<PixovaPicture>(picture);
        PixovaFilterPipeline pipeline({brightness}, input, target);
        brightness->setOpenGLContext(target->openGLContext());
        processAndWait(*input);
        EXPECT_EQ(programContext(*brightness), target->openGLContext()->identifier());
        EXPECT_LE(largestDifference(target->image(), 16, 16, expected), 2);
    }
}

TEST(ContextLifetime, ContextIdentifiersAreNeverReused)
{
    std::set<quint64> seen;
    for (int i = 0; i < 5; ++i) {
        auto context = PixovaOpenGLContext::create();
        ASSERT_TRUE(context);
        EXPECT_TRUE(seen.insert(context->identifier()).second);
        PixovaContext::sharedImageProcessingContext().releaseContext(context);
    }
}

TEST(ContextLifetime, ANewContextNeverFindsAnEarlierContextsPrograms)
{
    PixovaContext &shared = PixovaContext::sharedImageProcessingContext();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Contexts made one after another often reuse the same address.
        auto target = std::make_shared<ContextTarget>();
        shared.setContext(target->openGLContext());
        const auto filter = std::make_shared<PixovaFilter>();
        ASSERT_TRUE(filter->filterProgram());
        EXPECT_EQ(programContext(*filter), target->openGLContext()->identifier());
        EXPECT_TRUE(filter->filterProgram()->isInitialized());
        target->release();
    }
    shared.setContext(nullptr);
}

TEST(ContextLifetime, ReleasingAContextFreesItsProgramsAndPooledFramebuffers)
{
    PixovaContext &shared = PixovaContext::sharedImageProcessingContext();
    auto target = std::make_shared<ContextTarget>();
    const std::weak_ptr<PixovaOpenGLContext> watched = target->openGLContext();
    const quint64 identifier = target->openGLContext()->identifier();
    {
        shared.setContext(target->openGLContext());
        const auto input = std::make_shared<PixovaPicture>(testPicture());
        const auto brightness = std::make_shared<PixovaBrightnessFilter>();
        PixovaFilterPipeline pipeline({std::make_shared<PixovaFilter>(), brightness}, input, target);
        processAndWait(*input);
        ASSERT_EQ(target->frameCount(), 1);
        input->removeAllTargets();
    }
    shared.setContext(nullptr);
    // The frame the target held, the filters' frames and the picture's texture are free now.
    performOnProcessingQueueSync([&] { target->setInputFramebuffer(nullptr, 0); });
    drainProcessingQueue();
    EXPECT_EQ(shared.cachedProgramCount(identifier), 2);
    EXPECT_GE(shared.framebufferCache().freeFramebufferCount(identifier), 2);

    target->release();
    drainProcessingQueue();
    EXPECT_EQ(shared.cachedProgramCount(identifier), 0);
    EXPECT_EQ(shared.framebufferCache().freeFramebufferCount(identifier), 0);
    target.reset();
    EXPECT_TRUE(watched.expired()) << "something still holds the released context";
}

} // namespace
} // namespace platform::gpu::test
