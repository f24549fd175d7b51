#include "app/annotations/text/GifFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using annotations::gifFraction;

TEST(GifFrameTest, FractionOfTheLoop)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double elapsed, duration, fraction;
    };
    const Case cases[] = {
        {2.5, 1.0, 0.5},   // two loops and a half
        {1.0, 1.0, 1.0},   // exactly one loop: the last frame, not the first
        {3.0, 1.5, 1.0},   // a whole number of loops
        {0.25, 2.0, 0.125},
        {2.0, 0.8, 0.5},
        {0.0, 1.0, 0.0},   // at the start
        {-0.5, 1.0, 0.0},  // before the start
        {1.0, 0.0, 0.0},   // no loop length: the first frame, and it ends
        {1.0, -2.0, 0.0},
        {1.0, nan, 0.0},
        {nan, 1.0, 0.0},
        {inf, 1.0, 0.0},
        {1.0, inf, 0.0},
        {1e12, 0.1, -1},   // far on: still inside the loop
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.elapsed << " / " << c.duration);
        const double fraction = gifFraction(c.elapsed, c.duration);
        if (c.fraction < 0) {
            EXPECT_GE(fraction, 0.0);
            EXPECT_LE(fraction, 1.0);
        } else {
            EXPECT_NEAR(fraction, c.fraction, 1e-12);
        }
    }
}
