/*
 * Checks how a clip's raw settings become the values the shaders use. Each table row builds a clip
 * through clipWith(), converts it with ClipAdjustments::fromSource() and compares the group flags
 * and four values. The remaining tests cover a null clip and the crop, which is carried over
 * independently of the flags.
 */
#include "app/render/gpu/ClipAdjustments.h"

#include "app/model/sources/OVSource.h"
#include "tests/render-looks/LookTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using looks::test::ClipSettings;
using looks::test::clipWith;

namespace {

// The settings are the input and the remaining fields the expected result. Hue has no expected
// column, so a change in its conversion would not show here.
struct ValueCase {
    const char *name;
    ClipSettings settings;
    bool hueGroup, brightnessGroup;
    double saturation, exposure, brightness, contrast;
};

// Passed in for all five values at once; each one checked must fall back to the value that leaves
// a picture unchanged.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class ClipAdjustmentValues : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ClipAdjustmentValues, FollowTheClipsParameters)
{
    const ValueCase &c = GetParam();
    const auto source = clipWith(c.settings);
    const ClipAdjustments a = ClipAdjustments::fromSource(source.get());
    EXPECT_EQ(a.hueGroup, c.hueGroup);
    EXPECT_EQ(a.brightnessGroup, c.brightnessGroup);
    EXPECT_NEAR(a.saturation, c.saturation, 1e-9);
    EXPECT_NEAR(a.exposure, c.exposure, 1e-9);
    EXPECT_NEAR(a.brightness, c.brightness, 1e-9);
    EXPECT_NEAR(a.contrast, c.contrast, 1e-9);
}

// Saturation 50 gives 1.5, lightness -20 gives an exposure of -0.4, brightness 100 gives 0.7 and
// contrast -30 gives 0.7. In HueNeedsSupportFilter both groups are off, yet saturation is still
// converted to 1.5: the flags decide whether a value is used, not whether it is computed.
INSTANTIATE_TEST_SUITE_P(
    Table, ClipAdjustmentValues,
    ::testing::Values(
        ValueCase{"BothGroups", {true, true, true, 0, 50, -20, 100, -30}, true, true, 1.5, -0.4, 0.7, 0.7},
        ValueCase{"NotANumberIsNeutral", {true, true, true, kNaN, kNaN, kNaN, kNaN, kNaN}, true, true, 1.0, 0.0, 0.0, 1.0},
        ValueCase{"HueNeedsSupportFilter", {false, true, true, 0, 50, 0, 0, 0}, false, false, 1.5, 0.0, 0.0, 1.0},
        ValueCase{"HueGroupOnly", {true, true, false, 10, -100, 50, 0, 0}, true, false, 0.0, 1.0, 0.0, 1.0},
        ValueCase{"BrightnessGroupOnly", {true, false, true, 0, 0, 0, -100, 100}, false, true, 1.0, 0.0, -0.7, 2.0}),
    [](const auto &test) { return std::string(test.param.name); });

// A null clip is a valid input and must not be dereferenced.
TEST(ClipAdjustments, NullClipIsNeutralWithoutCrop)
{
    const ClipAdjustments a = ClipAdjustments::fromSource(nullptr);
    EXPECT_FALSE(a.hueGroup);
    EXPECT_FALSE(a.brightnessGroup);
    EXPECT_EQ(a.cropType, 0);
}

TEST(ClipAdjustments, CropIsTakenWhateverTheFlags)
{
    // The support flags keep their default of false, so the crop has to arrive without any of
    // them.
    ClipSettings settings;
    settings.cropType = 1;
    settings.cropRect = QRectF(0.1, 0.2, 0.5, 0.5);
    const ClipAdjustments a = ClipAdjustments::fromSource(clipWith(settings).get());
    EXPECT_EQ(a.cropType, 1);
    EXPECT_EQ(a.cropRect, QRectF(0.1, 0.2, 0.5, 0.5));
}

} // namespace
