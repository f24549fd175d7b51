/*
 * Checks how a box's project-pixel rectangle becomes a frame in the scene, and how vectors turn
 * with the box. Placement is worked out with y pointing up; toQt then flips the result against the
 * layer height into Qt's y-down scene. The expected turns come from QTransform, so the box code is
 * compared with a separate calculation.
 */
#include "app/annotations/box/BoxPlacement.h"

#include <QtGui/QTransform>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace annotations;

namespace {

constexpr double kLayerHeight = 640;
// The canvas at (100, 40, 960, 540) in the scene of a 1160 x 640 layer.
const QRectF kCanvasQt(100, 40, 960, 540);

} // namespace

TEST(BoxPlacement, FrameOfTheReferenceBoxInTheScene)
{
    const QRectF canvasUp = toQt(kCanvasQt, kLayerHeight);
    EXPECT_EQ(canvasUp, QRectF(100, 60, 960, 540));
    // The rectangle is scaled, shifted by the canvas corner and widened by a border of 8: x = 200
    // * 0.5 + 100 - 8 = 192, y = 100 * 0.5 + 60 - 8 = 102, width = 400 * 0.5 + 16 = 216.
    const QRectF frame = placedFrame(QRectF(200, 100, 400, 300), 0.5, canvasUp);
    EXPECT_EQ(frame, QRectF(192, 102, 216, 166));
    // The flip makes the upper edge the new y, so the height counts too: 640 - 102 - 166 = 372.
    EXPECT_EQ(toQt(frame, kLayerHeight), QRectF(192, 372, 216, 166));
}

TEST(BoxPlacement, ConversionToTheSceneIsItsOwnInverse)
{
    const QRectF up(-3.5, 7.25, 11, 0.5);
    EXPECT_EQ(toQt(toQt(up, kLayerHeight), kLayerHeight), up);
    EXPECT_EQ(toQt(QPointF(4, 10), kLayerHeight), QPointF(4, 630));
}

TEST(BoxPlacement, DisplayedAngleNudgesWholeAndNegativeAngles)
{
    struct Case {
        double stored;
        double shown;
    };
    // 12.005 gains 0.01 but 12.02 does not, so the nudge also covers angles just above a whole
    // degree. Negative angles gain it even with a larger fraction, as -12.5 shows.
    const Case cases[] = {
        {0, 0.01}, {90, 90.01}, {-90, -89.99}, {-12.5, -12.49}, {12.5, 12.5}, {12.005, 12.015}, {12.02, 12.02}, {359.99, 359.99},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(displayAngle(c.stored), c.shown, 1e-9) << c.stored;
}

TEST(BoxPlacement, TurnsAreClockwiseInYUpCoordinates)
{
    // QTransform::rotate is counter-clockwise on y-up axes.
    for (double angle : {0.0, 30.0, 90.0, 180.0, -45.0, 270.0}) {
        const QPointF v(3, 4);
        const QPointF expected = QTransform().rotate(-angle).map(v);
        const QPointF turned = turnedClockwise(v, angle);
        EXPECT_NEAR(turned.x(), expected.x(), 1e-9) << angle;
        EXPECT_NEAR(turned.y(), expected.y(), 1e-9) << angle;
        const QPointF back = toBoxVector(turned, angle);
        EXPECT_NEAR(back.x(), v.x(), 1e-9) << angle;
        EXPECT_NEAR(back.y(), v.y(), 1e-9) << angle;
    }
    const QPointF right = turnedClockwise(QPointF(1, 0), 90);
    EXPECT_NEAR(right.x(), 0, 1e-12);
    EXPECT_NEAR(right.y(), -1, 1e-12);
}

TEST(BoxPlacement, FinitenessChecks)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(isFinite(QRectF(0, 0, 1, 1)));
    EXPECT_FALSE(isFinite(QRectF(nan, 0, 1, 1)));
    EXPECT_FALSE(isFinite(QRectF(0, 0, inf, 1)));
    EXPECT_FALSE(isFinite(QPointF(0, nan)));
    EXPECT_EQ(boxPivot(QPointF(100, 50)), QPointF(108, 58));
}
