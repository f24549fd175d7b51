/*
 * Checks which filters a look or a clip's settings put into the GPU chain, and in what order. Each
 * stage is turned into a short text such as "contrast 0.9020", so a whole chain can be compared
 * with a table row. The first tables go through GPUFilterManager with a view attached, then read
 * its stages after setup. Later tests call the list builders directly, without rendering, to check
 * neutral values, a colour matrix and the crop rectangle.
 */
#include "app/render/gpu/ClipAdjustments.h"
#include "app/render/gpu/GPUFilterManager.h"
#include "app/render/gpu/LookFilterLists.h"
#include "app/render/gpu/LookResources.h"
#include "app/render/gpu/PixovaFilterAlphaCrop.h"
#include "app/render/gpu/PixovaLookupLook.h"

#include "platform/gpu/PixovaContext.h"
#include "platform/gpu/PixovaGaussianBlurFilter.h"
#include "platform/gpu/filters/PixovaAlphaBlendFilter.h"
#include "platform/gpu/filters/PixovaBrightnessFilter.h"
#include "platform/gpu/filters/PixovaContrastFilter.h"
#include "platform/gpu/filters/PixovaCropFilter.h"
#include "platform/gpu/filters/PixovaExposureFilter.h"
#include "platform/gpu/filters/PixovaGrayscaleFilter.h"
#include "platform/gpu/filters/PixovaHSBFilter.h"
#include "platform/gpu/filters/PixovaHueFilter.h"
#include "platform/gpu/filters/PixovaSaturationFilter.h"
#include "platform/gpu/PixovaShaderFiles.h"
#include "tests/platform/gpu/GpuTestSupport.h"
#include "tests/render-looks/LookTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform::gpu;
using looks::test::ClipSettings;
using looks::test::clipWith;

namespace {

// Four fixed decimals hide floating-point noise, so 0.7 is always written as 0.7000 and the tables
// can compare plain text.
std::string number(double value) { return QString::number(value, 'f', 4).toStdString(); }

// The cast also matches classes derived from Filter, so the order of the questions in describe()
// matters.
template <typename Filter> bool is(const PixovaPipelineStage &stage) { return bool(std::dynamic_pointer_cast<Filter>(stage.output)); }

// The cast result is used without a null check, so call this only after is<Filter>() has answered
// true for the same stage.
template <typename Filter> std::string valued(const char *name, const PixovaPipelineStage &stage)
{
    return std::string(name) + " " + number(std::dynamic_pointer_cast<Filter>(stage.output)->value());
}

// What a stage is, as the chain tables below write it.
std::string describe(const PixovaPipelineStage &stage)
{
    // Concrete types are asked first and the general PixovaFilter last, since a general match
    // placed earlier could hide them.
    if (is<PixovaBrightnessFilter>(stage)) return valued<PixovaBrightnessFilter>("brightness", stage);
    if (is<PixovaContrastFilter>(stage)) return valued<PixovaContrastFilter>("contrast", stage);
    if (is<PixovaExposureFilter>(stage)) return valued<PixovaExposureFilter>("exposure", stage);
    if (is<PixovaSaturationFilter>(stage)) return valued<PixovaSaturationFilter>("saturation", stage);
    if (is<PixovaHueFilter>(stage)) return valued<PixovaHueFilter>("hue", stage);
    if (is<PixovaGrayscaleFilter>(stage)) return "grayscale";
    if (is<PixovaHSBFilter>(stage)) return "hsb";
    // The blur reports a radius in pixels instead of a value(), so it cannot go through valued().
    if (auto blur = std::dynamic_pointer_cast<PixovaGaussianBlurFilter>(stage.output))
        return "blur " + number(blur->blurRadiusInPixels());
    if (is<PixovaLookupLook>(stage)) return "lookup";
    if (is<PixovaAlphaBlendFilter>(stage)) return "blend";
    // Asked before the stock crop, so that a stage matching both types reads as alphacrop.
    if (is<PixovaFilterAlphaCrop>(stage)) return "alphacrop";
    if (is<PixovaCropFilter>(stage)) return "crop";
    // Filters without a class of their own can be told apart only by their fragment shader, so the
    // source text is compared with the known shaders.
    if (auto filter = std::dynamic_pointer_cast<PixovaFilter>(stage.output)) {
        const QString shader = filter->fragmentShaderString(0);
        if (shader == PixovaShaderFiles::passthroughFragmentShader()) return "pass";
        // A look that gains a new shader needs its name in this list, or its stage is described as
        // "?".
        for (const char *name : {"Shader1", "Shader2", "Shader4", "Shader5", "Shader6", "Shader7", "Shader81", "Shader82", "Shader10"})
            if (shader == LookResources::fragmentShader(QString::fromLatin1(name))) return name;
    }
    // No expected chain contains this text, so an unknown stage fails the comparison and shows its
    // position.
    return "?";
}

std::vector<std::string> describeAll(const LookStages &stages)
{
    std::vector<std::string> out;
    for (const auto &stage : stages) out.push_back(describe(stage));
    return out;
}

struct ChainCase {
    int type;
    std::vector<std::string> chain;
};

class LookChainOrder : public ::testing::TestWithParam<ChainCase> {};

// Picture chains with a view, for a clip without adjustments or crop.
TEST_P(LookChainOrder, FollowsTheLooksTable)
{
    // The manager is given a view because these tables describe the chain with one; the builders
    // called directly further down can return a shorter list.
    auto view = std::make_shared<test::ContextTarget>();
    GPUFilterManager manager(view);
    // Setup builds the chain, so stages() is read only after it has returned a picture.
    ASSERT_FALSE(manager.setupWithImage(looks::test::rampPicture(), GetParam().type, clipWith({})).isNull());
    EXPECT_EQ(describeAll(manager.stages()), GetParam().chain);
}

// Expected for -1, 0 and 21, the types just outside the looks 1 to 20: the picture passes through
// unchanged instead of failing.
const std::vector<std::string> kPass{"pass"};

// Every chain ends in the pass-through except type 6, which ends in a blend. GoogleTest accepts
// only letters, digits and underscores in these names, so -1 is spelled out as TypeMinus1.
INSTANTIATE_TEST_SUITE_P(
    Table, LookChainOrder,
    ::testing::Values(ChainCase{-1, kPass}, ChainCase{0, kPass}, ChainCase{1, {"Shader1", "pass"}},
                      ChainCase{2, {"contrast 0.9020", "brightness 0.3137", "Shader2", "pass"}},
                      ChainCase{3, {"grayscale", "brightness 0.1961", "contrast 0.9804", "pass"}},
                      ChainCase{4, {"grayscale", "brightness 0.2353", "contrast 0.7059", "hsb", "Shader4", "pass"}},
                      ChainCase{5, {"brightness 0.0196", "contrast 0.9804", "hsb", "Shader5", "pass"}},
                      ChainCase{6, {"brightness 0.1961", "contrast 0.8235", "hsb", "Shader6", "blend"}},
                      ChainCase{7, {"brightness 0.2353", "contrast 0.9412", "hsb", "Shader7", "pass"}},
                      ChainCase{8, {"brightness 0.1569", "contrast 0.9020", "hsb", "Shader81", "Shader82", "pass"}},
                      ChainCase{9, {"blur 2.0000", "pass"}}, ChainCase{10, {"hsb", "Shader10", "pass"}},
                      ChainCase{11, {"lookup", "pass"}}, ChainCase{16, {"lookup", "pass"}}, ChainCase{20, {"lookup", "pass"}},
                      ChainCase{21, kPass}),
    [](const auto &test) { return test.param.type < 0 ? std::string("TypeMinus1") : "Type" + std::to_string(test.param.type); });

// The same check as ChainCase, with clip settings added and a name, because several rows share a
// type.
struct ClipChainCase {
    const char *name;
    int type;
    ClipSettings settings;
    std::vector<std::string> chain;
};

class ClipChainOrder : public ::testing::TestWithParam<ClipChainCase> {};

TEST_P(ClipChainOrder, PutsTheAdjustmentsInPlace)
{
    auto view = std::make_shared<test::ContextTarget>();
    GPUFilterManager manager(view);
    ASSERT_FALSE(manager.setupWithImage(looks::test::rampPicture(), GetParam().type, clipWith(GetParam().settings)).isNull());
    EXPECT_EQ(describeAll(manager.stages()), GetParam().chain);
}

// Adjustments normally follow the pass-through. Type 6 has none, so they go right after its first
// brightness: 0.1961 from the look, then 0.7000 and contrast 0.7000 from the clip, then the look's
// own contrast 0.8235. Crop type 1 gives the alpha crop and type 2 the stock crop, both with all
// support flags off.
INSTANTIATE_TEST_SUITE_P(
    Table, ClipChainOrder,
    ::testing::Values(
        ClipChainCase{"AllAdjustments", 0, {true, true, true, 10, 50, -20, 100, -30},
                      {"pass", "hue 10.0000", "saturation 1.5000", "exposure -0.4000", "brightness 0.7000", "contrast 0.7000"}},
        ClipChainCase{"NoSupportFilter", 0, {false, true, true, 10, 50, -20, 100, -30}, {"pass"}},
        ClipChainCase{"StockCrop", 0, {false, false, false, 0, 0, 0, 0, 0, 2, QRectF(0.1, 0.2, 0.5, 0.5)}, {"pass", "crop"}},
        ClipChainCase{"AlphaCrop", 3, {false, false, false, 0, 0, 0, 0, 0, 1, QRectF(0.1, 0.2, 0.5, 0.5)},
                      {"grayscale", "brightness 0.1961", "contrast 0.9804", "pass", "alphacrop"}},
        ClipChainCase{"ShadowLookBrightnessOnly", 6, {true, false, true, 0, 0, 0, 100, -30},
                      {"brightness 0.1961", "brightness 0.7000", "contrast 0.7000", "contrast 0.8235", "hsb", "Shader6", "blend"}},
        ClipChainCase{"ShadowLookWithCrop", 6, {false, false, false, 0, 0, 0, 0, 0, 2, QRectF(0, 0, 0.5, 0.5)},
                      {"brightness 0.1961", "crop", "contrast 0.8235", "hsb", "Shader6", "blend"}}),
    [](const auto &test) { return std::string(test.param.name); });

// One clip has two expected lists: every filter of the enabled groups, and what remains once
// neutral ones are dropped.
struct AdjustmentCase {
    const char *name;
    ClipSettings settings;
    std::vector<std::string> all;
    std::vector<std::string> changing;
};

class AdjustmentFilters : public ::testing::TestWithParam<AdjustmentCase> {};

// What follows the pass-through, all of it or only the filters that change the frame.
TEST_P(AdjustmentFilters, LeaveOutOnlyNeutralValuesWhenAsked)
{
    const ClipAdjustments adjustments = ClipAdjustments::fromSource(clipWith(GetParam().settings).get());
    // With false, neutral filters stay in the list, so its layout depends on the enabled groups
    // and the crop, not on the values. With true, a filter that would not alter the frame is left
    // out.
    EXPECT_EQ(describeAll(LookFilterLists::adjustmentFilters(adjustments, false)), GetParam().all);
    EXPECT_EQ(describeAll(LookFilterLists::adjustmentFilters(adjustments, true)), GetParam().changing);
}

// Neutral is 0 for hue, exposure and brightness, which add or shift, but 1 for saturation and
// contrast, which are factors.
const std::vector<std::string> kNeutralAdjustments{"hue 0.0000", "saturation 1.0000", "exposure 0.0000",
                                                   "brightness 0.0000", "contrast 1.0000"};

// GroupsOff has both groups requested but filter support off, which empties both lists despite the
// non-neutral values. An alpha crop is never neutral here: it stays in the shortened list even
// when brightness and contrast fall away.
INSTANTIATE_TEST_SUITE_P(
    Table, AdjustmentFilters,
    ::testing::Values(
        AdjustmentCase{"AllNeutral", {true, true, true, 0, 0, 0, 0, 0}, kNeutralAdjustments, {}},
        AdjustmentCase{"SaturationAndContrast", {true, true, true, 0, 50, 0, 0, -30},
                       {"hue 0.0000", "saturation 1.5000", "exposure 0.0000", "brightness 0.0000", "contrast 0.7000"},
                       {"saturation 1.5000", "contrast 0.7000"}},
        AdjustmentCase{"HueAndBrightness", {true, true, true, 10, 0, 0, 100, 0},
                       {"hue 10.0000", "saturation 1.0000", "exposure 0.0000", "brightness 0.7000", "contrast 1.0000"},
                       {"hue 10.0000", "brightness 0.7000"}},
        AdjustmentCase{"GroupsOff", {false, true, true, 10, 50, -20, 100, -30}, {}, {}},
        AdjustmentCase{"NeutralWithAlphaCrop", {true, false, true, 0, 0, 0, 0, 0, 1, QRectF(0.1, 0.2, 0.5, 0.5)},
                       {"brightness 0.0000", "contrast 1.0000", "alphacrop"}, {"alphacrop"}}),
    [](const auto &test) { return std::string(test.param.name); });

TEST(LookChain, SkyRotatesHueBeforeSaturationAndBrightness)
{
    // This list has five stages where the chain table shows six for type 8, as the closing
    // pass-through is not part of it. Index 2 is the colour matrix, after brightness and contrast.
    const LookStages stages = GPUFilterManager::filterListWithFilterType(8);
    ASSERT_EQ(stages.size(), 5u);
    auto hsb = std::dynamic_pointer_cast<PixovaHSBFilter>(stages[2].output);
    ASSERT_TRUE(hsb);
    // A diagonal of 0.95 scales red, green and blue alike. The hue rotation of -20 is innermost in
    // the nested product, followed by the saturation of 1.2.
    const PixovaHSBFilter::Matrix brightness{0.95, 0, 0, 0, 0.95, 0, 0, 0, 0.95};
    const auto expected = PixovaHSBFilter::product(
        brightness, PixovaHSBFilter::product(PixovaHSBFilter::saturationMatrix(1.2), PixovaHSBFilter::hueRotation(-20)));
    // The entries are compared one by one with a tolerance of 1e-9, and the index is printed to
    // show which one differs.
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(hsb->colorMatrix()[i], expected[i], 1e-9) << i;
}

TEST(LookChain, CropRectangleReachesTheStockCropAndTheAlphaCrop)
{
    const QRectF rect(0.1, 0.2, 0.5, 0.5);
    for (int cropType : {1, 2}) {
        ClipSettings settings;
        settings.cropType = cropType;
        settings.cropRect = rect;
        const auto source = clipWith(settings);
        const LookStages stages = GPUFilterManager::filterListWithSource(source.get());
        // The crop is expected at index 1, so the size must be checked before the list is indexed.
        ASSERT_EQ(stages.size(), 2u);
        if (cropType == 1) {
            auto crop = std::dynamic_pointer_cast<PixovaFilterAlphaCrop>(stages[1].output);
            ASSERT_TRUE(crop);
            EXPECT_EQ(crop->cropRect(), rect);
        } else {
            auto crop = std::dynamic_pointer_cast<PixovaCropFilter>(stages[1].output);
            ASSERT_TRUE(crop);
            // The cast above would also accept a class derived from the stock crop, so this makes
            // sure that type 2 did not get the alpha crop.
            EXPECT_FALSE(std::dynamic_pointer_cast<PixovaFilterAlphaCrop>(stages[1].output));
            EXPECT_EQ(crop->cropRegion(), rect);
        }
    }
}

} // namespace
