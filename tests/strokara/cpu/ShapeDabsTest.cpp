// Recognised shapes turned into dabs.

#include "strokara/recognize/CanvasRecognition.h"
#include "strokara/recognize/LineProcess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using strokara::LineProcess;

TEST(ShapeDabs, SegmentsAndTypes)
{
    // Two points: an open line whatever the type; floor(|PQ| + 1) dabs, Q itself not stamped.
    for (const uint32_t type : {1u, 2u, 3u}) {
        // The 11 dabs are spaced 10 / 11 apart, so the last one sits at 10 * 10 / 11, about 9.09.
        const auto dabs = LineProcess::processLineWithType(type, {{0, 0}, {10, 0}}, 6.0f, 2);
        ASSERT_EQ(dabs.size(), 11u) << type;
        EXPECT_FLOAT_EQ(dabs[1].position.x, 10.0f / 11.0f);
        EXPECT_LT(dabs.back().position.x, 10.0f);
        EXPECT_FLOAT_EQ(dabs[3].radius, 6.0f);
        // A recognised shape has no pen data of its own, so its dabs carry the fixed value 1 for
        // pressure, altitude and speed.
        EXPECT_FLOAT_EQ(dabs[3].control.pressure, 1.0f);
        EXPECT_FLOAT_EQ(dabs[3].control.altitude, 1.0f);
        EXPECT_FLOAT_EQ(dabs[3].control.speed, 1.0f);
    }
    EXPECT_TRUE(LineProcess::processLineWithType(3, {{0, 0}}, 6.0f, 1).empty());
    // The last argument is the number of points to use. The list holds two, but a count of 1
    // leaves no segment to draw.
    EXPECT_TRUE(LineProcess::processLineWithType(3, {{0, 0}, {5, 5}}, 6.0f, 1).empty());

    const QList<QPointF> tri = {{0, 0}, {30, 0}, {0, 40}};
    // Closed: the segment from the last point back to the first comes first.
    const auto closed = LineProcess::processLineWithType(2, tri, 4.0f, 3);
    // The sides measure 40, 30 and 50 and each gives one dab more than its length. The closing
    // side fills indices 0 to 40, so index 41 is the first dab at the first corner.
    ASSERT_EQ(closed.size(), 41u + 31u + 51u);
    EXPECT_FLOAT_EQ(closed.front().position.y, 40.0f);
    EXPECT_FLOAT_EQ(closed[41].position.x, 0.0f);
    const auto open = LineProcess::processLineWithType(3, tri, 4.0f, 3);
    EXPECT_EQ(open.size(), 31u + 51u);
    // Separate segments: P0P1 and P2P3 only.
    const auto pairs = LineProcess::processLineWithType(1, {{0, 0}, {5, 0}, {0, 10}, {0, 20}, {9, 9}},
                                                        4.0f, 5);
    // The fifth point has no partner and is ignored. The segments of length 5 and 10 give 6 and 11
    // dabs.
    EXPECT_EQ(pairs.size(), 6u + 11u);
}

TEST(ShapeDabs, EllipsesAndArcs)
{
    const auto ring = LineProcess::processEllipsesWithCenter({100, 50}, 40, 20, 0.0f, 3.0f);
    ASSERT_FALSE(ring.empty());
    for (const LPPoint &dab : ring) {
        // Dividing by the semi-axes turns the ellipse into a unit circle, so one tolerance fits
        // both directions.
        const double u = (dab.position.x - 100) / 40.0, v = (dab.position.y - 50) / 20.0;
        EXPECT_NEAR(u * u + v * v, 1.0, 0.1);
    }
    // A zero semi-axis or a zero dab radius gives an empty list.
    EXPECT_TRUE(LineProcess::processEllipsesWithCenter({0, 0}, 0, 20, 0, 3).empty());
    EXPECT_TRUE(LineProcess::processEllipsesWithCenter({0, 0}, 10, 20, 0, 0).empty());

    const auto points = CreateEllipses(94, 0, 0, 40, 20, 0.0);
    ASSERT_EQ(points.size(), 94u);
    EXPECT_NEAR(points[0].x(), 40, 1e-4);
    // A quarter turn swaps the axes.
    const auto turned = CreateArc(4, 0, 0, 40, 20, std::numbers::pi / 2, 0.0, 2 * std::numbers::pi);
    // The first point lies on the long axis, and a positive quarter turn takes it from +x to -y.
    EXPECT_NEAR(turned[0].x(), 0, 1e-4);
    EXPECT_NEAR(turned[0].y(), -40, 1e-4);
    // An arc whose end lies before its start wraps through zero.
    const auto wrap = CreateArc(10, 0, 0, 10, 10, 0.0, 1.5 * std::numbers::pi, 0.5 * std::numbers::pi);
    ASSERT_EQ(wrap.size(), 10u);
    // The arc runs from 1.5 pi through 2 pi to 2.5 pi. Ten points divide this span of pi into
    // steps of pi / 10, so index 5 falls on 2 pi, the point (10, 0).
    EXPECT_NEAR(wrap[5].x(), 10, 1e-4);
    // Equal start and end angles mean an empty arc, not a full turn.
    EXPECT_TRUE(LineProcess::processArcWithCenter({0, 0}, 10, 10, 0, 1, 1, 3).empty());
    const auto arc = LineProcess::processArcWithCenter({0, 0}, 50, 50, 0, 0, 1.5f, 3);
    ASSERT_FALSE(arc.empty());
    // The arc starts at (50, 0), and its end at 1.5 radians is 2 * 50 * sin(0.75), about 68, away.
    // The bound shows that the dabs run well along the arc.
    EXPECT_GT(std::hypot(arc.back().position.x - 50, arc.back().position.y), 50.0);
}

TEST(ShapeDabs, CanvasDabsForARecognisedCircle)
{
    strokara::CanvasRecognition recognition;
    recognition.setRecogPointScale(2.0f);
    RecognitionResult circle = strokara::makeRecognitionResult(RecognitionShapeCircle);
    circle.output.circle = {{100, 80}, 30};
    const auto dabs = recognition.dabsForShape(circle, 12.0f);
    ASSERT_GT(dabs.size(), 300u);
    for (const LPPoint &dab : dabs) {
        // The scale of 2 applies to centre and radius alike: (100, 80) becomes (200, 160) and 30
        // becomes 60. The dab radius of 12 is already in canvas units and stays as it is.
        EXPECT_NEAR(std::hypot(dab.position.x - 200, dab.position.y - 160), 60.0, 0.6);
        EXPECT_EQ(dab.radius, 12.0f);
    }
    // With the shapes mark at 0 even a recognised shape gives no dabs.
    recognition.setShapesMark(0);
    EXPECT_TRUE(recognition.dabsForShape(circle, 12.0f).empty());
}
