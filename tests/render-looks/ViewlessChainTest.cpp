// Chains without a view (stills, look thumbnails): they share the offscreen
// context the processing context keeps for them, and leave out the filters
// that would not change the picture.

#include "app/render/gpu/GPUFilterManager.h"

#include "platform/gpu/PixovaContext.h"
#include "platform/gpu/PixovaOpenGLContext.h"
#include "tests/platform/gpu/GpuTestSupport.h"
#include "tests/render-looks/LookTestSupport.h"

#include <gtest/gtest.h>

using namespace platform::gpu;
using looks::test::ClipSettings;
using looks::test::clipWith;
using looks::test::largestDifference;
using looks::test::rampPicture;

namespace {

// Renders the same still several times, each with a manager of its own, and checks that the kept
// context and its number of cached programs stay the same.
TEST(ViewlessChain, StillsShareOneKeptContextAndItsPrograms)
{
    PixovaContext &processing = PixovaContext::sharedImageProcessingContext();
    const std::shared_ptr<PixovaOpenGLContext> kept = processing.viewlessContext();
    ASSERT_TRUE(kept);
    QImage first;
    {
        // The inner scope destroys the manager before the programs are counted, so the count
        // covers what outlives a chain.
        GPUFilterManager manager;
        first = manager.setupWithImage(rampPicture(), 7, nullptr);
    }
    ASSERT_FALSE(first.isNull());
    const int programs = processing.cachedProgramCount(kept->identifier());
    EXPECT_GT(programs, 0) << "the still was rendered in the kept context";
    for (int round = 0; round < 3; ++round) {
        GPUFilterManager manager;
        // The pictures must match exactly, since the same look runs on the same input in the same
        // context.
        EXPECT_EQ(largestDifference(manager.setupWithImage(rampPicture(), 7, nullptr), first), 0) << round;
    }
    EXPECT_EQ(processing.cachedProgramCount(kept->identifier()), programs) << "later stills compile nothing new";
    EXPECT_EQ(processing.viewlessContext(), kept);
}

// The ramp, with an alpha falling from left to right (premultiplied).
QImage translucentRamp()
{
    QImage image = rampPicture();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QColor colour = image.pixelColor(x, y);
            // Alpha drops by 6 a column, from 255 at x = 0 to 69 at x = 31. It would fall below
            // zero from x = 43, so a wider ramp needs a smaller step.
            colour.setAlpha(255 - x * 6);
            image.setPixelColor(x, y, colour);
        }
    return image;
}

struct LeanCase {
    const char *name;
    int type;
    ClipSettings settings;
};

class LeanChain : public ::testing::TestWithParam<LeanCase> {};

// A view's chain keeps every filter; the still must come out the same.
TEST_P(LeanChain, GivesThePictureOfTheWholeChain)
{
    // The translucent picture is there because a filter that leaves opaque pixels alone could
    // still change pixels with partial alpha.
    for (const QImage &picture : {rampPicture(), translucentRamp()}) {
        auto view = std::make_shared<test::ContextTarget>();
        GPUFilterManager whole(view);
        const QImage expected = whole.setupWithImage(picture, GetParam().type, clipWith(GetParam().settings));
        ASSERT_FALSE(expected.isNull());
        GPUFilterManager still;
        const QImage lean = still.setupWithImage(picture, GetParam().type, clipWith(GetParam().settings));
        // The message prints the alpha at column 31, where 69 points to the translucent ramp.
        EXPECT_LE(largestDifference(lean, expected), 1) << picture.pixelColor(31, 0).alpha();
    }
}

// The neutral rows switch setting groups on but leave their values at zero, while the others add a
// value that does change the picture. Together they would catch both a needed filter left out and
// a skipped one that mattered.
INSTANTIATE_TEST_SUITE_P(
    Table, LeanChain,
    ::testing::Values(LeanCase{"NoClip", 0, {}}, LeanCase{"NeutralGroups", 0, {true, true, true, 0, 0, 0, 0, 0}},
                      LeanCase{"GoldWithNeutralGroups", 7, {true, true, true, 0, 0, 0, 0, 0}},
                      LeanCase{"GreyWithBrightness", 3, {true, false, true, 0, 0, 0, 40, 0}},
                      LeanCase{"KyotoWithSaturationAndAlphaCrop", 16,
                               {true, true, true, 0, 20, 0, 0, 0, 1, QRectF(0.1, 0.2, 0.5, 0.5)}},
                      LeanCase{"ShadowWithNeutralGroups", 6, {true, true, true, 0, 0, 0, 0, 0}},
                      LeanCase{"ShadowWithContrast", 6, {true, false, true, 0, 0, 0, 0, -30}}),
    [](const auto &test) { return std::string(test.param.name); });

} // namespace
