// The brush dynamics' working state: the debug switch and the remembered
// dab position of the position rule belong to the state made current.

#include "strokara/brush/BrushDynamics.h"
#include "strokara/brush/BrushDynamicsState.h"
#include "strokara/stroke/CurrentStateScope.h"

#include <gtest/gtest.h>

namespace {

using strokara::BrushDynamicsState;
using DynamicsScope = strokara::CurrentStateScope<BrushDynamicsState>;

TEST(BrushDynamicsStateTest, DebugSwitchAndRememberedValuesBelongToTheirState)
{
    const LPPoint dab{{40, 40}, 10, {1, 1, 1}};
    const LPControlParams none{0, 0, 0};
    BrushDynamicsState alone, interrupted, other;
    LPPosition expected[3], got[3];
    {
        const DynamicsScope scope(alone);
        SetDebugModel(true);
        for (auto &p : expected) p = positionTingleBlock(dab, 2.0f, true, 5, 0.0f, none);
    }
    EXPECT_FALSE(IsDebugModel());
    for (int copy = 0; copy < 3; ++copy) {
        {
            const DynamicsScope scope(interrupted);
            SetDebugModel(true);
            got[copy] = positionTingleBlock(dab, 2.0f, true, 5, 0.0f, none);
        }
        // Another state sees the same dab position in between: it counts its
        // own repeats, in its own mode.
        const DynamicsScope scope(other);
        EXPECT_FALSE(IsDebugModel());
        positionTingleBlock(dab, 2.0f, true, 5, 0.0f, none);
    }
    for (int copy = 0; copy < 3; ++copy) {
        EXPECT_EQ(got[copy].x, expected[copy].x) << copy;
        EXPECT_EQ(got[copy].y, expected[copy].y) << copy;
    }
    // The copies really differ: the repeat counter moves the table index.
    EXPECT_NE(expected[0].x, expected[1].x);
}

} // namespace
