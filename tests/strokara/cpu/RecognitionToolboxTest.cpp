// The recognition toolbox: the linear solver, determinant and conic fit
// against Eigen, and the geometric helpers.

#include "strokara/recognize/ConicFit.h"
#include "strokara/recognize/LinearEquations.h"
#include "strokara/recognize/RecognitionToolbox.h"
#include "strokara/recognize/StrokeMemory.h"
#include "tests/strokara/cpu/RecognitionStrokes.h"
#include "tests/support/ExternalTool.h"

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <numbers>
#include <random>

using namespace recognitiontest;

namespace {

using Matrix5 = Eigen::Matrix<double, 5, 5, Eigen::RowMajor>;
using Vector5 = Eigen::Matrix<double, 5, 1>;

// A random well-conditioned 5 x 5 system: random entries, a dominant diagonal.
Matrix5 wellConditioned(std::mt19937 &rng)
{
    // The generator comes in by reference, so each call moves it on and successive trials get
    // different matrices, while the caller's fixed seed keeps the run repeatable.
    std::uniform_real_distribution<double> entry(-1.0, 1.0);
    Matrix5 m;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            m(r, c) = entry(rng);
    // Strict diagonal dominance is what makes these systems fit for a solver that does not
    // exchange rows. A diagonal entry ends with magnitude of at least 6 - 1 = 5, while the four
    // other entries of its row add up to at most 4, so the matrix is invertible and plain
    // elimination meets no zero pivot.
    for (int r = 0; r < 5; ++r)
        m(r, r) += (r % 2 ? -6.0 : 6.0);
    return m;
}

} // namespace

TEST(LinearEquations, DeterminantAgreesWithEigen)
{
    // The row stride is 5 whatever order is asked for: the second row of the 2 x 2 block starts at
    // index 5, behind three unused entries. The determinant is 1 * 4 - 2 * 3 = -2.
    const double twoByTwo[25] = {1, 2, 0, 0, 0, 3, 4};
    EXPECT_DOUBLE_EQ(Fun(2, twoByTwo), -2.0);
    const Matrix5 identity = Matrix5::Identity();
    EXPECT_DOUBLE_EQ(Fun(5, identity.data()), 1.0);
    // Order 1 gives the first entry itself. Order 0 gives 0 here, not the 1 that mathematics
    // assigns to an empty determinant.
    EXPECT_DOUBLE_EQ(Fun(1, twoByTwo), 1.0);
    EXPECT_DOUBLE_EQ(Fun(0, twoByTwo), 0.0);

    std::mt19937 rng(1234);
    std::uniform_real_distribution<double> entry(-10.0, 10.0);
    for (int trial = 0; trial < 50; ++trial) {
        Matrix5 m;
        for (int k = 0; k < 25; ++k)
            m.data()[k] = entry(rng);
        // One random matrix serves four orders, because the leading n x n block can be read in
        // place with the same stride.
        for (int n = 2; n <= 5; ++n) {
            const double expected = m.topLeftCorner(n, n).determinant();
            // The tolerance is relative for large determinants and does not shrink below 1e-9, so
            // a determinant close to zero does not demand impossible precision.
            EXPECT_NEAR(Fun(n, m.data()), expected, 1e-9 * std::max(1.0, std::fabs(expected)))
                << "trial " << trial << " n " << n;
        }
    }
}

TEST(LinearEquations, SolverAgreesWithEigen)
{
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> entry(-50.0, 50.0);
    for (int trial = 0; trial < 100; ++trial) {
        const Matrix5 a = wellConditioned(rng);
        Vector5 b;
        for (int k = 0; k < 5; ++k)
            b(k) = entry(rng);
        const Vector5 expected = a.partialPivLu().solve(b);
        double x[5] = {};
        // The return value must be checked before the unknowns are compared: on refusal x keeps
        // its old contents, here zeros, and the comparisons would only report misleading
        // differences.
        ASSERT_EQ(SeekSolutionOfEquation(a.data(), b.data(), x), 1) << trial;
        // The forward substitution sums in single precision.
        for (int k = 0; k < 5; ++k)
            EXPECT_NEAR(x[k], expected(k), 1e-5 * std::max(1.0, expected.cwiseAbs().maxCoeff()))
                << "trial " << trial << " unknown " << k;
    }
}

TEST(LinearEquations, SingularSystemsLeaveTheSolutionUntouched)
{
    // Two equal rows make the system singular whatever the random entries are, so no particular
    // values are needed.
    Matrix5 a = Matrix5::Random();
    a.row(1) = a.row(0);
    const double b[5] = {1, 2, 3, 4, 5};
    // The sevens are markers. A solver that wrote even a partial result before giving up would
    // disturb at least one of them.
    double x[5] = {7, 7, 7, 7, 7};
    EXPECT_EQ(SeekSolutionOfEquation(a.data(), b, x), 0);
    for (double v : x)
        EXPECT_EQ(v, 7.0);

    // Regular, but the unpivoted decomposition meets a zero pivot: refused
    // instead of dividing by zero.
    Matrix5 swap = Matrix5::Identity();
    // This matrix merely exchanges the first two unknowns. Its determinant is -1, so a solution
    // exists, but the top left entry, the first pivot, is 0 and only a row exchange could get past
    // it.
    swap(0, 0) = 0, swap(0, 1) = 1, swap(1, 0) = 1, swap(1, 1) = 0;
    ASSERT_NE(swap.determinant(), 0.0);
    EXPECT_EQ(SeekSolutionOfEquation(swap.data(), b, x), 0);
    for (double v : x)
        EXPECT_EQ(v, 7.0);
}

TEST(LinearEquations, InteractiveSolverIsNotInReleaseBuilds)
{
    Dl_info info{};
    // Looking up the address of Fun gives the path of the loaded binary that really holds the
    // solver, so the symbol check follows the build under test and needs no fixed path. dladdr
    // returns 0 on failure, and dli_fname would then be unusable.
    ASSERT_NE(dladdr(reinterpret_cast<void *>(&Fun), &info), 0);
    const auto symbols = quiblet::test::runTool("nm", {"-D", "--defined-only", info.dli_fname});
    ASSERT_TRUE(symbols.ok()) << symbols.err.constData();
    // A name that has to be present shows that the listing is not empty; without it the absence
    // check below would also pass on a binary with no exported symbols.
    EXPECT_TRUE(symbols.out.contains("SeekSolutionOfEquation"));
#ifdef STROKARA_DEBUG_SOLVER
    EXPECT_TRUE(symbols.out.contains("_DebugSeekSolutionOfEquation"));
#else
    EXPECT_FALSE(symbols.out.contains("_DebugSeekSolutionOfEquation"));
#endif
}

TEST(ConicFit, FitAgreesWithEigenLeastSquares)
{
    std::mt19937 rng(7);
    std::normal_distribution<double> noise(0.0, 0.01);
    for (int trial = 0; trial < 10; ++trial) {
        // A noisy, turned ellipse around (0.3, -0.2).
        Points points;
        // Over the ten trials the long semi-axis grows from 1.5 to 2.4 and the turn from 0 to 1.8
        // radians. The origin stays inside the ellipse, about 0.36 from its centre, so the conic
        // has a nonzero constant term and can be scaled to make that term -1.
        const double a = 1.5 + 0.1 * trial, b = 0.8, turn = 0.2 * trial;
        for (int k = 0; k < 40; ++k) {
            const double t = 2.0 * std::numbers::pi * k / 40;
            const double x = a * std::cos(t), y = b * std::sin(t);
            points.push_back(RecognitionPoint{
                float(0.3 + x * std::cos(turn) - y * std::sin(turn) + noise(rng)),
                float(-0.2 + x * std::sin(turn) + y * std::cos(turn) + noise(rng))});
        }
        // Each row holds the five terms of one point, and the right side is all ones. This is the
        // conic A x^2 + B xy + C y^2 + D x + E y = 1, the same scaling as a sixth coefficient of
        // -1.
        Eigen::MatrixXd design(points.size(), 5);
        for (size_t k = 0; k < points.size(); ++k) {
            const double x = points[k].x, y = points[k].y;
            design.row(Eigen::Index(k)) << x * x, x * y, y * y, x, y;
        }
        const Eigen::VectorXd expected =
            design.colPivHouseholderQr().solve(Eigen::VectorXd::Ones(design.rows()));
        // The fit gets the same single-precision points the reference system was built from, so
        // the rounding of the input does not count as a difference between the two.
        const RecognitionConic conic = FittingCurve(points.data(), int32_t(points.size()));
        for (int k = 0; k < 5; ++k)
            EXPECT_NEAR(conic.coefficients[k], expected(k),
                        1e-3 * std::max(1.0, std::fabs(expected(k))))
                << "trial " << trial << " coefficient " << k;
        // The last coefficient is fixed by the scaling and not fitted, hence the exact comparison.
        EXPECT_EQ(conic.coefficients[5], -1.0f);
    }
}

TEST(ConicFit, InterleavedFitFindsTheConic)
{
    // x^2 / 4 + y^2 = 1 in units of 100.
    Points points;
    for (int k = 0; k < 50; ++k) {
        const double t = 2.0 * std::numbers::pi * k / 50;
        points.push_back(RecognitionPoint{float(200 * std::cos(t) + 0), float(100 * std::sin(t))});
    }
    // The coefficients belong to coordinates divided by 100. The point (200, 0) becomes (2, 0),
    // and 0.25 * 2^2 = 1; in the stroke's own units the first coefficient would be 1 / 40000.
    const RecognitionConic conic = FindCurveEqualtion(points.data(), 50, 5);
    const float *c = conic.coefficients;
    EXPECT_NEAR(c[0], 0.25, 1e-3);
    EXPECT_NEAR(c[1], 0.0, 1e-3);
    EXPECT_NEAR(c[2], 1.0, 1e-3);
    EXPECT_NEAR(c[3], 0.0, 1e-3);
    EXPECT_NEAR(c[4], 0.0, 1e-3);
    EXPECT_EQ(c[5], -1.0f);

    const RecognitionResult r = RecogniseCurveFoldLine_1(points.data(), 50);
    EXPECT_EQ(r.type, RecognitionShapeConic);
    // Fewer points than parts: nothing to fit.
    const RecognitionConic none = FindCurveEqualtion(points.data(), 4, 5);
    // A refused fit is recognised by its zero coefficients, since the constant term is -1 here as
    // well.
    EXPECT_EQ(none.coefficients[0], 0.0f);
    EXPECT_EQ(none.coefficients[5], -1.0f);
    EXPECT_EQ(RecogniseCurveFoldLine_1(points.data(), 4).type, RecognitionShapeNone);
}

TEST(RecognitionToolbox, IntegerPointTests)
{
    // The codes are 1 for three points on a line, 2 for a right angle and 0 for neither. In the
    // last case the two legs are (5, 0) and (2, 7), whose dot product is 10, not 0.
    EXPECT_EQ(JudgeThreePt_P({0, 0}, {5, 5}, {9, 9}), 1);
    EXPECT_EQ(JudgeThreePt_P({0, 0}, {5, 0}, {5, 7}), 2);
    EXPECT_EQ(JudgeThreePt_P({0, 0}, {5, 0}, {7, 7}), 0);
    // With four points, 2 stands for a rectangle and 1 for a set in which three points lie on a
    // line, here the first three. The last figure has neither property.
    EXPECT_EQ(JudgeFourPt_P({0, 0}, {10, 0}, {10, 5}, {0, 5}), 2);
    EXPECT_EQ(JudgeFourPt_P({0, 0}, {10, 0}, {20, 0}, {0, 5}), 1);
    EXPECT_EQ(JudgeFourPt_P({0, 0}, {10, 0}, {12, 5}, {1, 6}), 0);
}

TEST(RecognitionToolbox, ExhaustiveSearchesAndAreas)
{
    // The corners and side midpoints of a 100 x 60 rectangle.
    const Points ring = {{0, 0}, {50, 0}, {100, 0}, {100, 30}, {100, 60}, {50, 60}, {0, 60}, {0, 30}};
    const int32_t n = int32_t(ring.size());
    // A triangle inside a rectangle covers at most half of it, 100 * 60 / 2 = 3000, and three of
    // the corners reach that. The best quadrangle is the rectangle itself, and three points cannot
    // form one, which gives area 0.
    EXPECT_DOUBLE_EQ(FindMaxTriangle_P(ring.data(), n).area, 3000.0);
    EXPECT_DOUBLE_EQ(quadrangleMax_P(ring.data(), n).area, 6000.0);
    EXPECT_DOUBLE_EQ(quadrangleMax_P(ring.data(), 3).area, 0.0);
    const RecognitionQuadrangle rect = recMax_P(ring.data(), n);
    // The corners go into the area function in the order they were returned, so the check covers
    // their order around the figure as well as their choice.
    EXPECT_DOUBLE_EQ(areaFourPt_P(rect.points[0], rect.points[1], rect.points[2], rect.points[3]),
                     6000.0);
    EXPECT_DOUBLE_EQ(triangleArea_P({0, 0}, {10, 0}, {0, 10}), 50.0);

    // The area is taken over a ring that repeats its first point at the end, whereas the inner
    // point below is taken from the open ring.
    Points closed = ring;
    closed.push_back(ring.front());
    EXPECT_NEAR(CountArea_P(closed.data(), int32_t(closed.size())), 6000.0, 1e-6);
    // The expected point is the rectangle's centre and also the mean of the eight points: 400 / 8
    // = 50 and 240 / 8 = 30.
    const RecognitionPoint inner = InnerPoint_P(ring.data(), n);
    EXPECT_FLOAT_EQ(inner.x, 50.0f);
    EXPECT_FLOAT_EQ(inner.y, 30.0f);
    EXPECT_DOUBLE_EQ(disPoints(&ring[0], &ring[3]), std::hypot(100.0, 30.0));
    // The first three arguments are the coefficients of 0 * x + 1 * y - 10 = 0, the level line y =
    // 10, which is 6 away from a point at y = 4.
    EXPECT_DOUBLE_EQ(heightTri(0, 1, -10, {3, 4}), 6.0);
    EXPECT_DOUBLE_EQ(DisPtToLine({0, 0}, {0, 10}, 0.0), 10.0);
}

TEST(RecognitionToolbox, ClosedShapeVariants)
{
    const Points rect = preprocess(
        polygon({pt(100, 100), pt(300, 100), pt(300, 200), pt(100, 200)}, 5.0, 10.0));
    EXPECT_EQ(MulRecogniseEleShape_P(rect.data(), int32_t(rect.size())).type,
              RecognitionShapeRectangle);
    const Points tri = preprocess(polygon({pt(100, 300), pt(300, 300), pt(180, 120)}, 5.0, 10.0));
    EXPECT_EQ(MulRecogniseEleShape_P(tri.data(), int32_t(tri.size())).type,
              RecognitionShapeTriangle);

    const BoundingRectangle bounds{{{0, 0}, {200, 0}, {200, 100}, {0, 100}}, 0.25};
    const RecognitionRectangle judged =
        JudgeRectangle(QuadrangleRecord{{{0, 0}, {200, 0}, {200, 100}, {0, 100}}, 1.0}, bounds);
    // The result takes its rotation from the bounding rectangle but does not keep the corner
    // numbering: index 0 now has x = 200, although both inputs begin with a corner at x = 0.
    EXPECT_FLOAT_EQ(judged.points[0].x, 200.0f);
    EXPECT_FLOAT_EQ(judged.points[3].x, 0.0f);
    EXPECT_DOUBLE_EQ(judged.rotation, 0.25);

    // A rectangle turned by 3 degrees is turned back about its lowest corner.
    const double turn = 3.0 * std::numbers::pi / 180.0;
    const double c = std::cos(turn), s = std::sin(turn);
    // The pair (u, v) is a position along the sides of the unturned rectangle, whose first corner
    // lands at (10, 20). The corner (200, 0) lands near (209.7, 9.5), so the first side drops
    // about 10.5 units in y before it is levelled.
    auto corner = [&](double u, double v) {
        return RecognitionPoint{float(10 + c * u + s * v), float(20 - s * u + c * v)};
    };
    const RecognitionRectangle level = AdjusRecAndPal(
        RecognitionQuadrangle{{corner(0, 0), corner(200, 0), corner(200, 100), corner(0, 100)}}, turn);
    // Equal y on the first side and equal x on the second mean that the figure is level, and the
    // length check shows that it was turned and not squeezed.
    EXPECT_NEAR(level.points[0].y, level.points[1].y, 1e-3);
    EXPECT_NEAR(level.points[1].x, level.points[2].x, 1e-3);
    EXPECT_NEAR(std::hypot(level.points[1].x - level.points[0].x, level.points[1].y - level.points[0].y),
                200.0, 1e-3);
    const RecognitionQuadrangle steep{{corner(0, 0), corner(1, 0), corner(1, 1), corner(0, 1)}};
    // Half a radian is about 29 degrees, far from level, and it comes back unchanged as the
    // rotation. The angle is passed separately and need not match the corners, which are still
    // turned by 3 degrees here.
    EXPECT_DOUBLE_EQ(AdjusRecAndPal(steep, 0.5).rotation, 0.5);

    // The looser triangle rules still make a near-right corner exact.
    const RecognitionTriangle rough{{{0, 0}, {100, 2}, {3, 90}}};
    for (const RecognitionTriangle &t : {JudgeRightAndIsoTri_1(rough), JudgeRightAndIsoTri_2(rough)})
        EXPECT_NEAR(IntersectionTwoLine(t.points[0], t.points[1], t.points[0], t.points[2]), 90.0,
                    0.01);
    // The first argument selects the coordinate to shift, 1 for y (2 + 5 = 7) and 0 for x (1 + 5 =
    // 6).
    EXPECT_FLOAT_EQ(AdjustPoints(1, {1, 2}, 5).y, 7.0f);
    EXPECT_FLOAT_EQ(AdjustPoints(0, {1, 2}, 5).x, 6.0f);
    // A vertical pair has no finite slope, so 90 degrees has to come out without a division by the
    // zero difference in x.
    EXPECT_FLOAT_EQ(judgeTheta({0, 0}, {0, 5}), 90.0f);
    EXPECT_NEAR(intersectionAngle_1({0, 0}, {10, 10}), 45.0, 1e-3);
}

TEST(RecognitionToolbox, TurningPointHelpers)
{
    const int32_t runs[] = {1, 2, 3, 7, 9, 10};
    int32_t combined[6] = {};
    // Neighbouring indices collapse to the last of their run: 1, 2, 3 become 3, the lone 7 stays,
    // and 9, 10 become 10. The points are passed as null, so the grouping has to work from the
    // indices alone.
    ASSERT_EQ(CombinePoint(nullptr, runs, 6, combined), 3);
    EXPECT_EQ(combined[0], 3);
    EXPECT_EQ(combined[1], 7);
    EXPECT_EQ(combined[2], 10);

    const Points ell = {{0, 0}, {50, 0}, {100, 0}, {100, 50}, {100, 100}};
    const int32_t all[] = {0, 1, 2, 3, 4};
    int32_t out[5] = {};
    // Indices 1 and 3 lie in the middle of straight sides and are dropped. The two ends and the
    // corner at index 2 remain.
    ASSERT_EQ(OptimizedInflexion_1(ell.data(), all, 5, out), 3);
    EXPECT_EQ(out[1], 2);
    ASSERT_EQ(OptimizedInflexion_2(ell.data(), all, 5, out, 15, 15), 3);
    EXPECT_EQ(out[1], 2);

    // Both index arguments are inclusive, so 0 and 3 cover four points. The fit is y = a + b x
    // with a = 2 and b = 3.
    const FittedLine line = FittingLine(Points{{0, 2}, {1, 5}, {2, 8}, {3, 11}}.data(), 0, 3);
    EXPECT_NEAR(line.a, 2.0, 1e-9);
    EXPECT_NEAR(line.b, 3.0, 1e-9);
    // Against the level line y = 5 the crossing solves 2 + 3x = 5, which gives x = 1.
    const RecognitionPoint cross = TwoEquationIntersection(line, FittedLine{5.0, 0.0});
    EXPECT_NEAR(cross.x, 1.0, 1e-6);
    EXPECT_NEAR(cross.y, 5.0, 1e-6);
    // A vertical run is reported by an infinite slope, and the crossing must still use its x: at x
    // = 4 the other line has y = 2 + 3 * 4 = 14.
    const FittedLine vertical = FittingLine(Points{{4, 0}, {4, 1}, {4, 2}}.data(), 0, 2);
    EXPECT_TRUE(std::isinf(vertical.b));
    EXPECT_NEAR(TwoEquationIntersection(vertical, line).y, 14.0, 1e-6);

    const RecognitionArrow arrow = OutputArrow(5, 100, {0, 0}, {100, 0});
    // The head reaches back a fifth of the length, 100 / 5 = 20, from the tip at x = 100. Its half
    // width is 20 / (2 * sqrt(3)), about 5.77; the absolute value leaves open which side comes
    // first.
    EXPECT_FLOAT_EQ(arrow.head1.x, 80.0f);
    EXPECT_NEAR(std::fabs(arrow.head1.y), 100 / (2 * std::sqrt(3.0) * 5), 1e-4);
    // Direction counts in this function: opposite segments give 180 degrees and not 0.
    EXPECT_NEAR(IntersectionTwoLine({0, 0}, {10, 0}, {0, 0}, {-10, 0}), 180.0, 1e-3);
    EXPECT_NEAR(intersectionAngle({0, 0}, {10, -10}), -45.0, 1e-3);

    auto &memory = strokara::StrokeMemory::current();
    // The stroke memory is shared state, so it is emptied before use and again afterwards to keep
    // the saved stroke out of other tests.
    memory.reset();
    memory.pointsSave[0] = {{0, 0}, {100, 0}};
    // For stroke 1 the comparison is with the stroke saved in slot 0. The directions 0 and 135
    // degrees give 45 because orientation is ignored. Stroke 0 has no predecessor, and the answer
    // is 0.
    EXPECT_NEAR(CountAngle(1, {0, 0}, {-10, 10}), 45.0, 1e-3);
    EXPECT_EQ(CountAngle(0, {0, 0}, {-10, 10}), 0.0f);
    memory.reset();

    // A stroke of more than 100 points with turning points far apart: the
    // second detection pass runs without a fixed scratch list.
    const Points longStroke = polyline({pt(0, 0), pt(600, 0), pt(600, 400)}, 4.0);
    // At 4 units a step the first side fills indices 0 to 149, so the corner falls exactly on 150
    // and the last of the 251 points has index 250.
    const int32_t list[] = {0, 150, int32_t(longStroke.size()) - 1};
    DetectInflexionSecond(longStroke.data(), int32_t(longStroke.size()), 3, list);
    std::vector<int32_t> marks(longStroke.size(), 0);
    // The marks list needs one zeroed entry per point. Within the range 140 to 160 the corner at
    // 150 must be marked, while 145, on the straight side, must stay clear.
    ChaPtTangentDif(longStroke.data(), int32_t(longStroke.size()), 140, 160, marks.data(), 165);
    EXPECT_EQ(marks[150], 1);
    EXPECT_EQ(marks[145], 0);
}
