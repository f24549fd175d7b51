/*
 * Checks the three steps that turn a pointer circling a pivot into a box angle. clockwiseSweep
 * measures the angle between the press and the current point, TurnCounter joins successive sweeps
 * into an angle that runs past full turns, and snappedAngle pulls an angle to nearby steps. The
 * counter keeps state between calls, so its sweeps must arrive in drag order.
 */
#include "app/annotations/box/BoxRotation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace annotations;

TEST(BoxRotation, SnapsToRightAnglesThenShiftSteps)
{
    struct Case {
        double angle;
        bool shift;
        double snapped;
    };
    // The rows fit an angle cut to whole degrees before it is compared: 5.9 counts as 5 and snaps
    // to 0, while 84.9 counts as 84, six away from 90, and stays. With Shift 22.9 counts as 22,
    // nearer to 0 than to 45. Large angles are not wrapped, so 400 goes to 405.
    const Case cases[] = {
        {4.9, false, 0},     {5.9, false, 0},      {6.0, false, 6.0},   {85.0, false, 90},   {84.9, false, 84.9},
        {95.9, false, 90},   {-95.9, false, -90},  {-84.5, false, -84.5}, {-85.2, false, -90}, {-4.2, false, 0},
        {179.5, false, 180}, {265.0, false, 270},  {22.9, true, 0},     {23.0, true, 45},    {-23.0, true, -45},
        {44.0, true, 45},    {67.0, true, 45},     {68.0, true, 90},    {400.0, true, 405},  {0.0, false, 0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(snappedAngle(c.angle, c.shift), c.snapped) << c.angle << (c.shift ? " shift" : "");
}

TEST(BoxRotation, SweepIsClockwiseInTheHalfOpenTurn)
{
    const QPointF pivot(10, 10);
    const QPointF press(20, 10); // east of the pivot
    struct Case {
        QPointF current;
        double sweep;
    };
    const Case cases[] = {
        {QPointF(10, 0), 90},     // south: a quarter turn clockwise (y up)
        {QPointF(0, 10), 180},    {QPointF(10, 20), 270},
        {QPointF(30, 10), 360},   // same direction, further out
        {QPointF(20, 11), 360 - std::atan2(1.0, 10.0) * 180 / std::numbers::pi},
        {QPointF(20, 9), std::atan2(1.0, 10.0) * 180 / std::numbers::pi},
    };
    for (const Case &c : cases) {
        const auto sweep = clockwiseSweep(pivot, press, c.current);
        ASSERT_TRUE(sweep.has_value());
        EXPECT_NEAR(*sweep, c.sweep, 1e-9) << c.current.x() << "," << c.current.y();
        EXPECT_GT(*sweep, 0);
        EXPECT_LE(*sweep, 360);
    }
    // A point on the pivot has no direction, so there is no sweep.
    EXPECT_FALSE(clockwiseSweep(pivot, pivot, press).has_value());
    EXPECT_FALSE(clockwiseSweep(pivot, press, pivot).has_value());
}

TEST(BoxRotation, CirclingCountsFullTurnsBothWays)
{
    TurnCounter counter;
    double angle = 0;
    // Two clockwise circles in 5-degree steps.
    for (int step = 1; step <= 144; ++step)
        angle = counter.add(std::fmod(step * 5.0 - 1e-9, 360.0) + 1e-9);
    EXPECT_NEAR(angle, 720, 1e-6);
    // The second circle ends on a sweep of 360, so 720 is one counted turn plus 360.
    EXPECT_EQ(counter.turns(), 1);
    // And back again.
    for (int step = 143; step >= 0; --step)
        angle = counter.add(std::fmod(step * 5.0 + 360.0 - 1e-9, 360.0) + 1e-9);
    EXPECT_NEAR(angle, 0, 1e-6);
}

TEST(BoxRotation, AFirstSmallCounterClockwiseStepIsNegative)
{
    TurnCounter counter;
    // A first sweep of 358 is read as 358 - 360 = -2, so a slight move the other way does not
    // start almost a full turn ahead.
    EXPECT_NEAR(counter.add(358), -2, 1e-9);
    EXPECT_NEAR(counter.add(2), 2, 1e-9);
}
