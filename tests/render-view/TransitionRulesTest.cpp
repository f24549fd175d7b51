// The transition rules: which type and progress the outgoing and the
// incoming clip's view apply, and the shaders' progress uniforms.

#include "app/render/gpu/TransitionRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct RuleCase {
    int type;
    bool outgoing;
    bool incoming;
    double progress;
    int preType;
    double preProgress;
    int nextType;
    double nextProgress;
};

// Columns: type, A, B, x -> pre type, pre progress, next type, next progress.
const RuleCase kRules[] = {
    // One-clip types run on each view whose clip exists, at the same progress.
    {1, true, true, 0.3, 1, 0.3, 1, 0.3},
    {2, true, false, 0.3, 2, 0.3, 0, 1.0},
    {7, false, true, 0.3, 0, 1.0, 7, 0.3},
    {10, true, true, 0.95, 10, 0.95, 10, 0.95},
    // The cross-fade: the outgoing view fades out over the whole incoming one.
    {3, true, true, 0.25, 3, 0.25, 3, 0.0},
    {3, false, true, 0.25, 0, 1.0, 3, 0.25},
    {3, true, false, 0.25, 3, 0.25, 0, 1.0},
    // Two-clip types need both clips and act on the outgoing view only.
    {4, true, true, 0.5, 4, 0.5, 0, 1.0},
    {5, true, false, 0.5, 0, 0.5, 0, 1.0},
    {6, false, true, 0.5, 0, 1.0, 0, 1.0},
    {11, true, true, 0.5, 11, 0.5, 0, 1.0},
    {11, true, false, 0.5, 0, 0.5, 0, 1.0},
    // The end of a transition, and progress that is not a number.
    {3, true, true, 1.0, 0, 1.0, 0, 1.0},
    {7, true, true, 1.5, 0, 1.0, 0, 1.0},
    {7, true, true, kNaN, 0, 1.0, 0, 1.0},
    // Type 0 and unknown types (12 and up, negative numbers as unsigned).
    {0, true, true, 0.5, 0, 1.0, 0, 1.0},
    {12, true, true, 0.5, 0, 1.0, 0, 1.0},
    {-1, true, true, 0.5, 0, 1.0, 0, 1.0},
};

TEST(TransitionRules, TypeAndProgressOfBothViews)
{
    for (const RuleCase &row : kRules) {
        SCOPED_TRACE(testing::Message() << "type " << row.type << " A " << row.outgoing << " B " << row.incoming
                                        << " x " << row.progress);
        EXPECT_EQ(TransitionRules::preTransitionType(row.outgoing, row.incoming, row.type, row.progress), row.preType);
        EXPECT_EQ(TransitionRules::preAspect(row.outgoing, row.incoming, row.type, row.progress), row.preProgress);
        EXPECT_EQ(TransitionRules::nextTransitionType(row.outgoing, row.incoming, row.type, row.progress),
                  row.nextType);
        EXPECT_EQ(TransitionRules::nextAspect(row.outgoing, row.incoming, row.type, row.progress), row.nextProgress);
    }
}

TEST(TransitionRules, NextRulesStopAtTenAndPreRulesAtEleven)
{
    // The clock wipe is the only type that only the pre rules know.
    EXPECT_EQ(TransitionRules::preTransitionType(true, true, 11, 0.2), 11);
    EXPECT_EQ(TransitionRules::nextTransitionType(true, true, 11, 0.2), 0);
    EXPECT_EQ(TransitionRules::nextAspect(true, true, 11, 0.2), 1.0);
    EXPECT_EQ(TransitionRules::nextTransitionType(true, true, 10, 0.2), 10);
}

TEST(TransitionRules, CrossFadeIsAPlainDissolve)
{
    // Outgoing A weakened by 1 - x over the whole incoming B: (1 - x) A + x B.
    for (const double x : {0.0, 0.25, 0.5, 0.75}) {
        const double weightA = 1 - TransitionRules::preAspect(true, true, 3, x);
        const double weightB = 1 - TransitionRules::nextAspect(true, true, 3, x);
        const double coverA = weightA;
        const double coverB = (1 - coverA) * weightB;
        EXPECT_DOUBLE_EQ(coverA, 1 - x) << x;
        EXPECT_DOUBLE_EQ(coverB, x) << x;
    }
}

TEST(TransitionRules, AspectValueIsSquaredOnlyForBlursWhileActive)
{
    struct Case {
        quint64 type;
        double aspect;
        float value;
    };
    const Case cases[] = {
        {7, 0.999, float(std::pow(0.999 * 14, 2))}, {8, 0.5, 49.0f}, {9, 0.1, float(std::pow(1.4, 2))},
        {3, 0.999, 0.999f}, {10, 0.5, 0.5f}, {7, 1.0, 1.0f}, {0, 0.5, 0.5f}, {7, -1.0, -1.0f},
    };
    for (const Case &row : cases) {
        EXPECT_FLOAT_EQ(TransitionRules::aspectValue(row.type, row.aspect), row.value) << row.type << " " << row.aspect;
    }
    EXPECT_EQ(TransitionRules::aspectCount(TransitionRules::aspectValue(7, 0.999)), 195);
    EXPECT_EQ(TransitionRules::aspectCount(0.999f), 0);
    EXPECT_TRUE(TransitionRules::isActive(3, 0.0));
    EXPECT_FALSE(TransitionRules::isActive(3, 1.0));
    EXPECT_FALSE(TransitionRules::isActive(0, 0.5));
}

// Only the cross-fade's incoming view at progress 0 (weight 1) and views
// without a running transition draw what the display shader draws.
TEST(TransitionRulesTest, OnlyAWholeIncomingCrossFadeDrawsAsTheDisplay)
{
    struct Case {
        quint64 type;
        double aspect;
        bool display;
    };
    const Case cases[] = {{0, 0.0, true},  {3, 0.0, true},   {3, -0.0, true},  {3, 1.0, true},
                          {3, 0.25, false}, {3, 1e-9, false}, {1, 0.0, false},  {7, 0.0, false},
                          {4, 0.0, false},  {9, 2.0, true},   {quint64(-1), 0.0, false}};
    for (const Case &row : cases)
        EXPECT_EQ(TransitionRules::drawsAsDisplay(row.type, row.aspect), row.display) << row.type << " " << row.aspect;
}

// A view's drawing is the display's scaled by one weight only for display
// draws (1) and the running cross-fade (1 - progress, as its shader weighs
// the frame, while that is no brightening); every other running transition
// draws something else.
TEST(TransitionRulesTest, OnlyTheCrossFadeWeighsTheDisplaysDrawing)
{
    struct Case {
        quint64 type;
        double aspect;
        std::optional<float> weight;
    };
    const Case cases[] = {{0, 0.3, 1.0f},           {3, 0.0, 1.0f},          {3, 1.0, 1.0f},
                          {3, 0.25, 0.75f},         {3, 0.999, 1.0f - 0.999f}, {3, -0.5, std::nullopt},
                          {1, 0.5, std::nullopt},   {2, 0.5, std::nullopt},  {4, 0.5, std::nullopt},
                          {7, 0.5, std::nullopt},   {11, 0.5, std::nullopt}, {quint64(-1), 0.5, std::nullopt}};
    for (const Case &row : cases) {
        const std::optional<float> weight = TransitionRules::displayWeight(row.type, row.aspect);
        ASSERT_EQ(weight.has_value(), row.weight.has_value()) << row.type << " " << row.aspect;
        if (weight) {
            EXPECT_FLOAT_EQ(*weight, *row.weight) << row.type << " " << row.aspect;
        }
    }
}

} // namespace
