// Closed-shape and open-shape recognisers on synthetic strokes.

#include "strokara/recognize/ClosedShapeRecognition.h"
#include "strokara/recognize/OpenShapeRecognition.h"
#include "strokara/recognize/StrokeMemory.h"
#include "tests/strokara/cpu/RecognitionStrokes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

using namespace recognitiontest;

namespace {

// One row of the table below: a label for failure messages, the raw stroke before preprocessing,
// and the shape code it must get.
struct ShapeCase {
    std::string name;
    Points stroke;
    int32_t code;
};

// Runs a raw stroke through the same two steps for each case, preprocessing and then the
// closed-shape recogniser. Tests that call the recogniser directly skip the thinning and
// densifying.
RecognitionResult classify(const Points &stroke)
{
    const Points points = preprocess(stroke);
    return RecogniseEleShape_P(points.data(), static_cast<int32_t>(points.size()));
}

// Checks each axis on its own, so the allowed region is a square and not a circle. The default of
// half a unit matches the rounding to whole units in pt, and a tolerance of 0 demands the exact
// coordinates.
void expectNear(RecognitionPoint actual, double x, double y, double tolerance = 0.5)
{
    EXPECT_NEAR(actual.x, x, tolerance);
    EXPECT_NEAR(actual.y, y, tolerance);
}

} // namespace

TEST(ClosedShapeRecognition, SyntheticStrokesGiveTheirCodes)
{
    // The first leg is about 57 units long, so at 3 units a step the five points used below all
    // lie on it and never reach a bend.
    const Points zigzag = polyline({pt(0, 0), pt(40, 40), pt(80, 0), pt(120, 40)}, 3.0);
    // The gap argument of the ellipses is an angle. A value of -0.3 draws past the start and makes
    // an overlap, while 0.505 at radius 80 leaves a chord of 2 * 80 * sin(0.2525), about 40 units,
    // which is too wide even for a circle.
    const std::vector<ShapeCase> cases = {
        {"circle", ellipse(300, 300, 80, 80, 60, 0.1), RecognitionShapeCircle},
        {"circle with overlap", ellipse(300, 300, 90, 88, 90, -0.3), RecognitionShapeCircle},
        {"ellipse", ellipse(300, 300, 120, 60, 80, 0.08), RecognitionShapeEllipse},
        {"turned ellipse", ellipse(300, 300, 140, 70, 90, 0.08, 0.5), RecognitionShapeEllipse},
        {"rectangle", polygon({pt(100, 100), pt(300, 100), pt(300, 200), pt(100, 200)}, 5.0, 10.0),
         RecognitionShapeRectangle},
        {"parallelogram",
         polygon({pt(100, 100), pt(300, 100), pt(360, 200), pt(160, 200)}, 5.0, 10.0),
         RecognitionShapeParallelogram},
        {"triangle", polygon({pt(100, 300), pt(300, 300), pt(180, 120)}, 5.0, 10.0),
         RecognitionShapeTriangle},
        {"long straight stroke", polyline({pt(0, 0), pt(400, 30)}, 4.0), RecognitionShapeLine},
        {"five points of a zigzag", Points(zigzag.begin(), zigzag.begin() + 5), RecognitionShapeLine},
        {"open circle, ends 40 apart", ellipse(300, 300, 80, 80, 60, 0.505), RecognitionShapeNone},
        {"single point", {pt(5, 5)}, RecognitionShapeNone},
    };
    for (const ShapeCase &c : cases) {
        // Names the row in any failure message, since the check itself prints only two numeric
        // codes.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(classify(c.stroke).type, c.code);
    }
}

TEST(ClosedShapeRecognition, ShortListsAreLinesFromFirstToLastPoint)
{
    const Points square = {pt(0, 0), pt(50, 0), pt(50, 50), pt(0, 50), pt(3, 4)};
    // Each prefix of two to five points must be a line even though the points trace a square. With
    // n = 5 the line runs from (0, 0) to (3, 4), although the stroke has nearly closed by then.
    for (int32_t n = 2; n <= 5; ++n) {
        const RecognitionResult r = RecogniseEleShape_P(square.data(), n);
        // The line fields may be read only after the type is confirmed, so a wrong type ends the
        // test here.
        ASSERT_EQ(r.type, RecognitionShapeLine) << n;
        expectNear(r.output.line.start, 0, 0);
        expectNear(r.output.line.end, square[n - 1].x, square[n - 1].y);
    }
}

TEST(ClosedShapeRecognition, CircleAndEllipseGeometry)
{
    const RecognitionResult circle = classify(ellipse(300, 200, 80, 80, 72, 0.1));
    ASSERT_EQ(circle.type, RecognitionShapeCircle);
    // The centre may be off by up to 4 units, because the stroke has a gap of about 8 units and
    // its points are rounded and thinned before the fit.
    expectNear(circle.output.circle.center, 300, 200, 4.0);
    EXPECT_NEAR(circle.output.circle.radius, 80, 3);

    const RecognitionResult oval = classify(ellipse(300, 200, 120, 60, 80, 0.08));
    ASSERT_EQ(oval.type, RecognitionShapeEllipse);
    // Which of width and height is the longer one is left open, so the two are sorted first. Both
    // are full extents: semi-axes of 120 and 60 give 240 and 120.
    const double w = std::max(oval.output.ellipse.width, oval.output.ellipse.height);
    const double h = std::min(oval.output.ellipse.width, oval.output.ellipse.height);
    // Long dense strokes are thinned to a polygon first, which cuts the
    // extremes a little.
    EXPECT_NEAR(w, 240, 12);
    EXPECT_NEAR(h, 120, 12);
    expectNear(oval.output.ellipse.center, 300, 200, 4.0);
}

TEST(ClosedShapeRecognition, EndsThirtyApartAllowRoundShapesOnly)
{
    // 30 units between the ends: too open for polygons, close enough for a circle.
    const Points rect = polygon({pt(100, 100), pt(300, 100), pt(300, 200), pt(100, 200)}, 5.0, 30.0);
    // Only the polygon codes are ruled out. What the open outline is taken for instead is left
    // open, so a change to the round-shape rules does not break this test.
    const int32_t rectCode = classify(rect).type;
    EXPECT_NE(rectCode, RecognitionShapeRectangle);
    EXPECT_NE(rectCode, RecognitionShapeQuadrilateral);
    EXPECT_NE(rectCode, RecognitionShapeParallelogram);
    const Points tri = polygon({pt(100, 300), pt(300, 300), pt(180, 120)}, 5.0, 30.0);
    EXPECT_NE(classify(tri).type, RecognitionShapeTriangle);
    // An angle of 0.3 at radius 100 leaves an arc of 30 units, the same opening that the polygons
    // above were given.
    EXPECT_EQ(classify(ellipse(300, 300, 100, 100, 80, 30.0 / 100.0)).type, RecognitionShapeCircle);
}

TEST(ClosedShapeRecognition, WorkedTriangleIsRegularised)
{
    // The legs at A point at about 1.1 and 88.1 degrees, so the corner measures 86.9 degrees,
    // close enough to a right angle to be corrected.
    const RecognitionTriangle rough{{{0, 0}, {100, 2}, {3, 90}}};
    const RecognitionTriangle right = JudgeRightAndIsoTri(rough);
    // The angle at A is made right by moving B along BC, about 8.2 units.
    expectNear(right.points[0], 0, 0, 1e-4);
    // B has to slide outwards along the line through C until AB is perpendicular to AC = (3, 90).
    // That puts it at about (106.1, -3.5), a shift of 0.063 times the 131 units of BC.
    EXPECT_NEAR(std::hypot(right.points[1].x - 100, right.points[1].y - 2), 8.2, 0.1);
    // The middle argument is the vertex at which the angle is measured.
    EXPECT_NEAR(AngleTwoLine(right.points[1], right.points[0], right.points[2]), 90.0, 0.01);
    // The second step takes the already right-angled figure and lays its legs on the axes. C goes
    // from (3, 90) to (0, 90): it keeps its y, where keeping the leg's length would give 90.05.
    const RecognitionTriangle clean = AdjustTriangle(right);
    expectNear(clean.points[0], 0, 0, 1e-4);
    expectNear(clean.points[1], 106.1, 0, 0.1);
    expectNear(clean.points[2], 0, 90, 1e-4);
}

TEST(ClosedShapeRecognition, TiedCornersSkipTheRightAngleStep)
{
    // Base angles of exactly 80 degrees tie for the smallest deviation: the
    // isosceles step runs instead and finds the figure already symmetric.
    const double h = 50.0 * std::tan(80.0 * std::numbers::pi / 180.0);
    // The apex angle is 20 degrees, so the deviations from a right angle are 10, 10 and 70, and no
    // single corner is the closest.
    const RecognitionTriangle tri{{{0, 0}, {100, 0}, {50, static_cast<float>(h)}}};
    const RecognitionTriangle out = JudgeRightAndIsoTri(tri);
    for (int k = 0; k < 3; ++k)
        expectNear(out.points[k], tri.points[k].x, tri.points[k].y, 1e-3);

    // A near-isosceles triangle without a near-right corner gets its apex centred.
    const RecognitionTriangle lean{{{0, 0}, {50, 120}, {104, 0}}};
    const RecognitionTriangle iso = JudgeRightAndIsoTri(lean);
    // Only the equality of the two sides at the apex is checked, about 130 and 131.6 before the
    // correction, not the place where the apex ends up.
    EXPECT_NEAR(std::hypot(iso.points[0].x - iso.points[1].x, iso.points[0].y - iso.points[1].y),
                std::hypot(iso.points[2].x - iso.points[1].x, iso.points[2].y - iso.points[1].y),
                1e-3);
}

TEST(ClosedShapeRecognition, DensifyingAndPreprocessing)
{
    const Points two = {pt(0, 0), pt(40, 0)};
    // Called with a null output, the function only counts, which lets the buffer be sized before
    // the second call fills it. Both calls must return the same number, or the fill would not
    // match the buffer.
    Points out(static_cast<size_t>(SubjoinPoints(two.data(), 2, nullptr)));
    ASSERT_EQ(out.size(), 4u);
    ASSERT_EQ(SubjoinPoints(two.data(), 2, out.data()), 4);
    // A gap of 40 units takes floor(40 / 15) = 2 extra points, which makes three equal pieces of
    // 13.3 units.
    expectNear(out[1], 40.0 / 3.0, 0, 1e-4);
    expectNear(out[2], 80.0 / 3.0, 0, 1e-4);
    expectNear(out[3], 40, 0, 0);

    // A segment of 5000 units: far more than 40 points per input point.
    const Points longSegment = {pt(0, 0), pt(5000, 0), pt(5000, 10)};
    const Points dense = preprocess(longSegment);
    // The long segment gets 5000 / 15 = 333 extra points and the 10-unit segment gets none, 336 in
    // total. The resulting pieces are 5000 / 334, about 14.97 units, just below the limit of 15.
    EXPECT_EQ(dense.size(), 3u + 5000 / 15);
    for (size_t k = 1; k < dense.size(); ++k)
        EXPECT_LE(dist(dense[k - 1], dense[k]), 15.0 + 1e-3);

    // Long dense strokes are thinned first.
    const Points slow = polyline({pt(0, 0), pt(400, 0)}, 2.0);
    const Points thin = preprocess(slow);
    EXPECT_LT(thin.size(), slow.size() / 4);
    expectNear(thin.back(), 400, 0, 0);
}

TEST(ClosedShapeRecognition, OvershootIsTrimmedAtThePointNearestTheStart)
{
    // A circle drawn on past its start by a quarter turn.
    Points stroke = ellipse(0, 0, 50, 50, 40, 0.0);
    const Points more = ellipse(0, 0, 50, 50, 40, 0.0);
    // The copy starts at its second point because its first repeats the end of the full turn. Ten
    // more points of a 40-step circle make the quarter turn, 51 points in all.
    stroke.insert(stroke.end(), more.begin() + 1, more.begin() + 11);
    const int32_t n = static_cast<int32_t>(stroke.size());
    const int32_t kept = OptimizeEndPoint(stroke.data(), n, 200, static_cast<int32_t>(n * 0.35));
    // Index 40 completes the turn and falls on the starting point, so the cut keeps indices 0 to
    // 40.
    EXPECT_EQ(kept, 41);
    // No cut when the ends are already farther apart than the allowed gap.
    EXPECT_EQ(OptimizeEndPoint(stroke.data(), n, 1, static_cast<int32_t>(n * 0.35)), n);
}

TEST(ClosedShapeRecognition, QuadrangleJudgement)
{
    // Sides of 100 and 96 count as near-equal, and the square that results uses their mean, 98.
    BoundingRectangle bounds{{{0, 0}, {100, 0}, {100, 96}, {0, 96}}, 0.0};
    // Right angles and near-equal sides: the square on the bounding rectangle.
    const RecognitionResult square =
        JudgeRecAndPalle(RecognitionQuadrangle{{{0, 0}, {100, 0}, {100, 96}, {0, 96}}}, bounds);
    ASSERT_EQ(square.type, RecognitionShapeRectangle);
    // The index wraps round, so the closing side from the last corner to the first is measured
    // too.
    for (int k = 0; k < 4; ++k) {
        const RecognitionPoint a = square.output.rectangle.points[k];
        const RecognitionPoint b = square.output.rectangle.points[(k + 1) % 4];
        EXPECT_NEAR(dist(a, b), 98.0, 1e-3);
    }
    // Right angles, unequal sides: the bounding rectangle itself.
    bounds = BoundingRectangle{{{0, 0}, {200, 0}, {200, 100}, {0, 100}}, 0.0};
    const RecognitionResult rect =
        JudgeRecAndPalle(RecognitionQuadrangle{{{0, 0}, {200, 0}, {200, 100}, {0, 100}}}, bounds);
    ASSERT_EQ(rect.type, RecognitionShapeRectangle);
    // A tolerance of 0 shows that the corners are copied from the bounding rectangle without any
    // recalculation.
    expectNear(rect.output.rectangle.points[2], 200, 100, 0);
    // A slanted quadrangle with equal opposite sides: a parallelogram whose
    // second corner is completed from the other three.
    const RecognitionResult para =
        JudgeRecAndPalle(RecognitionQuadrangle{{{0, 0}, {203, 2}, {260, 100}, {60, 100}}}, bounds);
    ASSERT_EQ(para.type, RecognitionShapeParallelogram);
    // The second corner is the first plus the third minus the fourth: (0 + 260 - 60, 0 + 100 -
    // 100) = (200, 0), in place of the drawn (203, 2).
    expectNear(para.output.quadrangle.points[1], 200, 0, 1e-3);
    // Nothing parallel: a quadrilateral, unchanged.
    const RecognitionResult quad =
        JudgeRecAndPalle(RecognitionQuadrangle{{{0, 0}, {200, 0}, {150, 120}, {40, 60}}}, bounds);
    EXPECT_EQ(quad.type, RecognitionShapeQuadrilateral);
}

TEST(ClosedShapeRecognition, AxisSnapping)
{
    const RecognitionQuadrangle tilted{{{2, 104}, {0, 0}, {200, 3}, {202, 106}}};
    const RecognitionQuadrangle rect = AdjusRectangle(tilted);
    // P1P2 is near horizontal: axis-aligned around P2 with the same sides.
    expectNear(rect.points[2], 200, 3, 0);
    EXPECT_FLOAT_EQ(rect.points[1].y, 3);
    // The side keeps its full length of about 200.02 and is not merely projected onto the axis, so
    // P1 ends slightly left of 0. The other side is treated alike and keeps its 103.02 units.
    EXPECT_NEAR(rect.points[1].x, 200 - std::hypot(200.0, 3.0), 1e-3);
    EXPECT_FLOAT_EQ(rect.points[3].x, 200);
    EXPECT_NEAR(rect.points[3].y, 3 + std::hypot(2.0, 103.0), 1e-3);
    // The remaining corner is not computed from its own drawn position: it takes x from P1 and y
    // from P3, which closes the rectangle exactly.
    expectNear(rect.points[0], rect.points[1].x, rect.points[3].y, 0);

    const RecognitionQuadrangle slanted{{{0, 0}, {60, 100}, {260, 104}, {200, 3}}};
    const RecognitionQuadrangle para = AdjustParallelogram(slanted);
    // P1P2 near horizontal: P1 moves level with P2, P0 follows.
    EXPECT_FLOAT_EQ(para.points[1].y, 104);
    // P0 is placed at P1 + P3 - P2, so the two slanted sides stay parallel and equal after P1 has
    // moved. Its y becomes 104 + 3 - 104 = 3.
    EXPECT_NEAR(para.points[0].x, para.points[1].x + (200 - 260), 1e-3);
    EXPECT_NEAR(para.points[0].y, 104 + (3 - 104), 1e-3);

    // The rise of 12 over 190 is about 3.6 degrees, so the line is levelled. The start stays fixed
    // and the end keeps its x, which shortens the line a little, unlike the rectangle's sides
    // above.
    const RecognitionLine flat = AdjustLine({10, 10}, {200, 22});
    expectNear(flat.end, 200, 10, 0);
    const RecognitionLine upright = AdjustLine({10, 10}, {14, 200});
    expectNear(upright.end, 10, 200, 0);
    // At about 38 degrees the line is far from both axes and passes through unchanged.
    const RecognitionLine diagonal = AdjustLine({10, 10}, {100, 80});
    expectNear(diagonal.end, 100, 80, 0);
}

TEST(OpenShapeRecognition, LineAngleFindsTheDirection)
{
    const double t = 7.2 * std::numbers::pi / 180.0;
    Points line;
    // The points are built without pt, because rounding to whole units could tilt a line of 80
    // units by several tenths of a degree, far more than the tolerance of 0.01.
    for (int k = 0; k < 5; ++k)
        line.push_back(RecognitionPoint{float(20 * k * std::cos(t)), float(20 * k * std::sin(t))});
    EXPECT_NEAR(LineAngle(line.data(), 2, 5), 7.2, 0.01);
    const Points vertical = {{0, 0}, {0, 10}, {0, 20}, {0, 30}};
    // A vertical line may be reported as 90 or as -90, so the sign is dropped before the
    // comparison.
    EXPECT_NEAR(std::fabs(LineAngle(vertical.data(), 1, 4)), 90.0, 0.25);
}

TEST(OpenShapeRecognition, IntersectionAngleIgnoresOrientation)
{
    const RecognitionPoint o{0, 0};
    // Swapping the ends of a segment must not change the result, which therefore stays between 0
    // and 90. Opposite directions give 0 instead of 180, and the last pair, 135 degrees apart,
    // gives 45.
    EXPECT_NEAR(IntersectionTwoLineFab(o, {10, 0}, {5, 5}, {5, 50}), 90.0, 1e-4);
    EXPECT_NEAR(IntersectionTwoLineFab({10, 0}, o, {5, 5}, {5, 50}), 90.0, 1e-4);
    EXPECT_NEAR(IntersectionTwoLineFab(o, {10, 10}, {30, 30}, {0, 0}), 0.0, 1e-2);
    EXPECT_NEAR(IntersectionTwoLineFab(o, {10, 0}, {0, 0}, {10, 10}), 45.0, 1e-3);
    EXPECT_NEAR(IntersectionTwoLineFab(o, {10, 0}, {0, 0}, {-10, 10}), 45.0, 1e-3);
}

TEST(OpenShapeRecognition, FoldLines)
{
    const Points straight = preprocess(polyline({pt(0, 0), pt(300, 40)}, 5.0));
    RecognitionResult r =
        RecogniseCurveFoldLine(straight.data(), static_cast<int32_t>(straight.size()));
    EXPECT_EQ(r.type, RecognitionShapeLine);

    const Points ell = preprocess(polyline({pt(100, 100), pt(200, 100), pt(200, 200)}, 4.0));
    r = RecogniseCurveFoldLine(ell.data(), static_cast<int32_t>(ell.size()));
    ASSERT_EQ(r.type, RecognitionShapeFoldLine);
    // The count has to be right before the points are read, since the list holds only that many
    // entries.
    ASSERT_EQ(r.output.curve.count, 3);
    expectNear(r.output.curve.points[0], 100, 100, 0);
    // The ends of the stroke are kept exactly, while the corner may be off by 8 units because
    // thinning and resampling need not leave a point right on it.
    expectNear(r.output.curve.points[1], 200, 100, 8);
    expectNear(r.output.curve.points[2], 200, 200, 0);
    // The points of a fold line are held through a pointer that the receiver of the result has to
    // release. The call also clears that pointer, so no stale address stays behind in the result.
    strokara::releaseShapeMemory(r);
    EXPECT_EQ(r.output.curve.points, nullptr);

    // A zigzag of more than 30 points whose ends are 20 apart closes on itself.
    const Points zig = preprocess(
        polyline({pt(100, 100), pt(200, 100), pt(150, 180), pt(120, 100)}, 4.0));
    // Confirms the premise of the case: thinning may remove points, and with 30 or fewer the
    // closing rule would not be the one under test.
    ASSERT_GT(zig.size(), 30u);
    r = RecogniseCurveFoldLine(zig.data(), static_cast<int32_t>(zig.size()));
    ASSERT_EQ(r.type, RecognitionShapeFoldLine);
    ASSERT_GE(r.output.curve.count, 4);
    // The stroke really ended at (120, 100), so finding the starting point in last place shows
    // that the outline was closed. At least four entries are needed for three corners and the
    // repeated start.
    expectNear(r.output.curve.points[r.output.curve.count - 1], 100, 100, 0);
    strokara::releaseShapeMemory(r);
}

TEST(OpenShapeRecognition, ArrowHead)
{
    // For a length of 100 the head reaches back 20 units from the tip and spreads 10 units to
    // either side.
    const RecognitionArrow arrow = OutputArrow_1(100, {0, 0}, {100, 0});
    expectNear(arrow.tip, 100, 0, 0);
    // The normal (l, -1) / sqrt(l^2 + 1) of a level shaft points to -y.
    expectNear(arrow.head1, 80, -10, 1e-4);
    expectNear(arrow.head2, 80, 10, 1e-4);
    const RecognitionArrow up = OutputArrow_1(100, {0, 0}, {0, 100});
    // A vertical shaft has an infinite slope l, for which the normal tends to (1, 0). The first
    // head point therefore lies on the +x side, at (10, 80).
    expectNear(up.head1, 10, 80, 1e-4);
    expectNear(up.head2, -10, 80, 1e-4);
}

// The two-stroke rules with the previous stroke placed in the memory by hand.
class TwoStrokeRules : public ::testing::Test {
protected:
    // The memory is shared by everything that asks for the current one, so it is cleared before
    // each test as well as after, and strokes left by other tests cannot act as the previous
    // stroke.
    void SetUp() override { strokara::StrokeMemory::current().reset(); }
    void TearDown() override { strokara::StrokeMemory::current().reset(); }

    // Remembers `shaft` as the line recognised in `slot`.
    void rememberLine(int32_t slot, const Points &shaft)
    {
        auto &memory = strokara::StrokeMemory::current();
        // The points, the code and the shape of a slot are stored separately and must agree, or
        // the two-stroke rules would see a stroke that no recogniser could have left.
        memory.pointsSave[slot] = shaft;
        memory.result[slot] = 8;
        memory.shapeResult[slot] = strokara::makeRecognitionResult(RecognitionShapeLine);
        memory.shapeResult[slot].output.line = {shaft.front(), shaft.back()};
    }

    // Plays the part of the canvas for the next stroke: saves its points in `slot`, builds the
    // single-stroke result it would have got, and applies the two-stroke rules. The stroke to pair
    // with must already be in the slot before.
    RecognitionResult second(int32_t slot, const Points &stroke, int32_t incomingCode)
    {
        auto &memory = strokara::StrokeMemory::current();
        memory.pointsSave[slot] = stroke;
        RecognitionResult incoming = strokara::makeRecognitionResult(incomingCode);
        // Only a line gets geometry here. For other codes the rules have to work from the stroke's
        // points.
        if (incomingCode == RecognitionShapeLine)
            incoming.output.line = {stroke.front(), stroke.back()};
        return RecogniseMulStrokes(stroke.data(), static_cast<int32_t>(stroke.size()),
                                   memory.result.data(), slot, incoming);
    }
};

TEST_F(TwoStrokeRules, LineThenShortLineAtAnAngleIsAnArrow)
{
    const Points shaft = preprocess(polyline({pt(100, 300), pt(400, 300)}, 5.0));
    const double a45 = 135.0 * std::numbers::pi / 180.0;
    const Points head = preprocess(
        polyline({pt(405, 303), pt(405 + 60 * std::cos(a45), 303 + 60 * std::sin(a45))}, 5.0));
    // The shaft goes into slot 3 because the head follows in slot 4, and the rules look at the
    // slot directly before.
    rememberLine(3, shaft);
    RecognitionResult r = second(4, head, RecognitionShapeLine);
    ASSERT_EQ(r.type, RecognitionShapeArrow);
    // The tip is the end of the shaft at (400, 300), not the start of the head at (405, 303), so a
    // head drawn slightly off still gives a clean arrow.
    expectNear(r.output.arrow.tip, 400, 300, 0);
    expectNear(r.output.arrow.start, 100, 300, 0);

    // The same head at 10 degrees to the shaft is no arrow.
    const double a10 = 170.0 * std::numbers::pi / 180.0;
    const Points flat = preprocess(
        polyline({pt(405, 303), pt(405 + 60 * std::cos(a10), 303 + 60 * std::sin(a10))}, 5.0));
    r = second(4, flat, RecognitionShapeLine);
    EXPECT_NE(r.type, RecognitionShapeArrow);
    // The test does not say what this result is instead of an arrow, so it is released in case it
    // carries a list of points.
    strokara::releaseShapeMemory(r);

    // With the head in slot 0 there is no previous stroke to pair with.
    rememberLine(9, shaft);
    r = second(0, head, RecognitionShapeLine);
    EXPECT_EQ(r.type, RecognitionShapeLine);
}

TEST_F(TwoStrokeRules, LineThenFoldLineHeadIsAnArrow)
{
    // A "V" drawn over the shaft's end. The straightness of the shaft is its
    // chord against its open path; against the closed outline it could
    // never pass.
    for (const double length : {120.0, 260.0}) {
        SCOPED_TRACE(length);
        const Points shaft = preprocess(polyline({pt(100, 300), pt(100 + length, 300)}, 5.0));
        const double tipX = 100 + length;
        const Points head =
            preprocess(polyline({pt(tipX - 25, 280), pt(tipX, 300), pt(tipX - 25, 320)}, 2.0));
        rememberLine(2, shaft);
        // The head comes in with no shape of its own, so the rule has to find the two legs of the
        // "V" from the points. Each leg makes about 39 degrees with the shaft.
        RecognitionResult r = second(3, head, RecognitionShapeNone);
        ASSERT_EQ(r.type, RecognitionShapeArrow);
        expectNear(r.output.arrow.tip, tipX, 300, 0);
        expectNear(r.output.arrow.start, 100, 300, 0);
    }
}

TEST_F(TwoStrokeRules, PreviousStrokeMustBeALine)
{
    const Points shaft = preprocess(polyline({pt(100, 300), pt(400, 300)}, 5.0));
    // The head meets the shaft at about 39 degrees and near its end, much like the arrow built
    // from two lines above, so only the kind of the previous stroke can prevent an arrow.
    const Points head = preprocess(polyline({pt(405, 303), pt(360, 340)}, 5.0));
    rememberLine(3, shaft);
    // The saved shape still says line and only the code changes, so the test shows that the code
    // decides. The new stroke then keeps the result it came in with.
    strokara::StrokeMemory::current().result[3] = 3; // a circle
    RecognitionResult r = second(4, head, RecognitionShapeLine);
    EXPECT_EQ(r.type, RecognitionShapeLine);
}
