/*
 * Tables of values pin down the arithmetic of moving a box. constrainedDelta reduces a pointer
 * delta to one axis when its flag is set, and movedOrigin turns a delta into a new origin, or into
 * nothing when its input is unusable. The tests call the two apart, so neither depends on the
 * other's result.
 */
#include "app/annotations/box/BoxMove.h"

#include <gtest/gtest.h>

#include <limits>

using namespace annotations;

TEST(BoxMove, ShiftKeepsTheLargerAxisAndATieIsHorizontal)
{
    struct Case {
        QPointF delta;
        QPointF kept;
    };
    const Case cases[] = {
        {QPointF(10, 3), QPointF(10, 0)},   {QPointF(3, -10), QPointF(0, -10)}, {QPointF(-7, 7), QPointF(-7, 0)},
        {QPointF(7, -7), QPointF(7, 0)},    {QPointF(0, 0), QPointF(0, 0)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(constrainedDelta(c.delta, true), c.kept);
        EXPECT_EQ(constrainedDelta(c.delta, false), c.delta);
    }
}

TEST(BoxMove, OriginFollowsThePointerInProjectPixelsFloored)
{
    struct Case {
        QPointF pressOrigin;
        QPointF delta;
        double scale;
        QPointF origin;
    };
    // The delta is divided by the scale, added to the press origin, and the sum is floored: (0.3,
    // -0.3) at 0.5 gives (200.6, 99.4), which becomes (200, 99). In the third row 200.5 - 1.5 is
    // 199; flooring the two parts first would give 198.
    const Case cases[] = {
        {QPointF(200, 100), QPointF(10, 0), 0.5, QPointF(220, 100)},
        {QPointF(200, 100), QPointF(0.3, -0.3), 0.5, QPointF(200, 99)},
        {QPointF(200.5, 100), QPointF(-1.5, 0), 1, QPointF(199, 100)},
        {QPointF(0, 0), QPointF(3, 3), 2, QPointF(1, 1)},
    };
    for (const Case &c : cases) {
        const auto origin = movedOrigin(c.pressOrigin, c.delta, c.scale);
        ASSERT_TRUE(origin.has_value());
        EXPECT_EQ(*origin, c.origin);
    }
}

TEST(BoxMove, NothingFromUnusableValues)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(movedOrigin(QPointF(0, 0), QPointF(1, 1), 0).has_value());
    EXPECT_FALSE(movedOrigin(QPointF(0, 0), QPointF(1, 1), -1).has_value());
    EXPECT_FALSE(movedOrigin(QPointF(0, 0), QPointF(1, 1), nan).has_value());
    EXPECT_FALSE(movedOrigin(QPointF(nan, 0), QPointF(1, 1), 1).has_value());
    EXPECT_FALSE(movedOrigin(QPointF(0, 0), QPointF(1, std::numeric_limits<double>::infinity()), 1).has_value());
}
