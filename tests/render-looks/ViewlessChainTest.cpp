// Chains without a view (stills, look thumbnails): they share the offscreen
// context the processing context keeps for them.

#include "app/render/gpu/GPUFilterManager.h"

#include "platform/gpu/PixovaContext.h"
#include "platform/gpu/PixovaOpenGLContext.h"
#include "tests/render-looks/LookTestSupport.h"

#include <gtest/gtest.h>

using namespace platform::gpu;
using looks::test::largestDifference;
using looks::test::rampPicture;

namespace {

TEST(ViewlessChain, StillsShareOneKeptContextAndItsPrograms)
{
    PixovaContext &processing = PixovaContext::sharedImageProcessingContext();
    const std::shared_ptr<PixovaOpenGLContext> kept = processing.viewlessContext();
    ASSERT_TRUE(kept);
    QImage first;
    {
        GPUFilterManager manager;
        first = manager.setupWithImage(rampPicture(), 7, nullptr);
    }
    ASSERT_FALSE(first.isNull());
    const int programs = processing.cachedProgramCount(kept->identifier());
    EXPECT_GT(programs, 0) << "the still was rendered in the kept context";
    for (int round = 0; round < 3; ++round) {
        GPUFilterManager manager;
        EXPECT_EQ(largestDifference(manager.setupWithImage(rampPicture(), 7, nullptr), first), 0) << round;
    }
    EXPECT_EQ(processing.cachedProgramCount(kept->identifier()), programs) << "later stills compile nothing new";
    EXPECT_EQ(processing.viewlessContext(), kept);
}

} // namespace
