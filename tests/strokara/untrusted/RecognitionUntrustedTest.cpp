// Shape recognition on hostile strokes, under AddressSanitizer and
// UndefinedBehaviorSanitizer: very long segments, huge, infinite and NaN
// coordinates, repeated points, empty and null inputs.

#include "strokara/recognize/CanvasRecognition.h"
#include "strokara/recognize/ClosedShapeRecognition.h"
#include "strokara/recognize/ConicFit.h"
#include "strokara/recognize/LinearEquations.h"
#include "strokara/recognize/OpenShapeRecognition.h"
#include "strokara/recognize/RecognitionToolbox.h"
#include "strokara/recognize/ShapeDrawingTarget.h"
#include "strokara/recognize/StrokeMemory.h"
#include "strokara/recognize/Unitily.h"

#include <gtest/gtest.h>

#include <QtCore/QPointF>
#include <QtCore/QVariantList>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

using Points = std::vector<RecognitionPoint>;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Wraps the points in the form that recogniseWithPoints takes. The float coordinates widen to
// double without loss, so infinities, NaN and tiny values arrive intact.
QVariantList values(const Points &points)
{
    QVariantList list;
    for (const RecognitionPoint &p : points)
        list.append(QVariant::fromValue(QPointF(p.x, p.y)));
    return list;
}

// Every recogniser the driver and the toolbox offer, on one point list.
void recogniseEverything(const Points &stroke)
{
    const int32_t n = static_cast<int32_t>(stroke.size());
    // data() of an empty vector need not be null, so null is passed outright to test a null
    // pointer with a count of 0.
    const RecognitionPoint *p = stroke.empty() ? nullptr : stroke.data();

    // With a null output the function only counts. That count sizes the buffer for the second
    // call, so both calls must agree, or the second would write past the end.
    Points dense(static_cast<size_t>(PreprocessPoints(p, n, nullptr)));
    EXPECT_EQ(PreprocessPoints(p, n, dense.data()), static_cast<int32_t>(dense.size()));

    RecognitionResult r = RecogniseEleShape_P(p, n);
    r = MulRecogniseEleShape_P(p, n);
    r = RecogniseCurveFoldLine(p, n);
    strokara::releaseShapeMemory(r);
    r = RecogniseCurveFoldLine_1(p, n);
    FittingCurve(p, n);
    ExternalRec_P(p, n);
    CountArea_P(p, n);
    InnerPoint_P(p, n);
    if (n <= 12) {
        FindMaxTriangle_P(p, n);
        quadrangleMax_P(p, n);
        recMax_P(p, n);
    }
    // The extra entries keep these buffers non-empty even for an empty stroke, and data() then
    // points to real storage.
    std::vector<int32_t> indices(stroke.size() + 2), out(2 * stroke.size() + 4);
    std::vector<double> values(stroke.size() + 1);
    int32_t found = 0;
    // This call fills the indices and their count, which the three calls after it read. It has to
    // come first.
    FindInflexionPoint(1.0, 0.0, p, n, indices.data(), &found);
    OptimizedInflexion_1(p, indices.data(), found, out.data());
    OptimizedInflexion_2(p, indices.data(), found, out.data(), 15, 15);
    DetectInflexionSecond(p, n, found, indices.data());
    SaveLineAngle(p, n, values.data());
    Points characteristic(stroke.size() + 2);
    // The count is overwritten here, so the calls that need the number of inflexions must come
    // before this one.
    ptCharater(1.0, 2.0, p, n, characteristic.data(), &found);
    // An empty stroke would give a last index of -1.
    if (n > 0)
        FittingLine(p, 0, n - 1);
}

// Draws nothing. It accepts a shape if an outline can be built for it, which sends the recognised
// shape through the outline code as well.
class RecordingCanvas : public strokara::ShapeDrawingTarget {
public:
    explicit RecordingCanvas(const strokara::CanvasRecognition &r) : m_r(r) {}
    bool drawShape(const RecognitionResult &shape) override
    {
        return m_r.outlineForShape(shape).kind != strokara::ShapeOutline::Kind::None;
    }

private:
    // Held by reference, so the recognition object must outlive the canvas. The test declares it
    // first for that reason.
    const strokara::CanvasRecognition &m_r;
};

// The stroke memory is shared and outlives a single test. Clearing it on both sides keeps one
// test's strokes from changing the next one's result.
class RecognitionUntrusted : public ::testing::Test {
protected:
    void SetUp() override { strokara::StrokeMemory::current().reset(); }
    void TearDown() override { strokara::StrokeMemory::current().reset(); }
};

} // namespace

// The number of dense points depends on the distance covered, not just on the number of input
// points. Buffers must therefore be sized by the counting call and not by a fixed factor.
TEST_F(RecognitionUntrusted, LongSegmentsAreDensifiedWithinTheirBuffer)
{
    // Single segments far longer than 40 points per input point can hold.
    const std::vector<Points> strokes = {
        {{0, 0}, {5000, 0}, {5000, 10}},
        {{10, 10}, {3000, 20}, {3010, 2500}, {15, 2490}, {12, 14}},
        {{0, 0}, {800, 0}, {800, 800}, {0, 800}, {0, 5}, {1, 1}},
    };
    // Three points over a path of 5010 units must yield more than 40 * 3 = 120 points.
    Points first(static_cast<size_t>(PreprocessPoints(strokes[0].data(), 3, nullptr)));
    EXPECT_GT(first.size(), 40u * 3u);
    for (const Points &stroke : strokes) {
        Points dense(static_cast<size_t>(PreprocessPoints(stroke.data(), int32_t(stroke.size()), nullptr)));
        ASSERT_GT(dense.size(), 2 * stroke.size());
        PreprocessPoints(stroke.data(), int32_t(stroke.size()), dense.data());
        // The caller owns the memory behind a result and has to release it.
        RecognitionResult r = strokara::Unitily::recogniseWithPoints(values(stroke));
        strokara::releaseShapeMemory(r);
    }
    // The same through a canvas with recognition on.
    strokara::CanvasRecognition recognition;
    // Recognition is switched on and all 64 mark bits are set, so that no kind of shape is left
    // out by the mask.
    recognition.setEnableRecogition(true);
    recognition.setShapesMark(~uint64_t(0));
    RecordingCanvas canvas(recognition);
    // A stroke runs through begin, append and finish in that order, and only finish hands a shape
    // to the canvas. The last point, (2, 6), ends close to the start.
    recognition.beginStroke();
    for (const QPointF p : {QPointF(0, 0), QPointF(4000, 0), QPointF(4000, 3000), QPointF(0, 3000),
                            QPointF(2, 6)})
        recognition.appendPoint(p);
    recognition.finishStroke(canvas);
}

TEST_F(RecognitionUntrusted, HostileCoordinates)
{
    // Each row aims at one kind of trouble. The square of 1e30 is 1e60, far beyond float but
    // within double; 1e-40 is a subnormal float; two points at +-2147483000 lie 4294966000 apart,
    // more than int32_t holds. The repeated points give segments of length zero.
    const std::vector<Points> strokes = {
        {},
        {{1, 1}},
        {{5, 5}, {5, 5}, {5, 5}, {5, 5}, {5, 5}, {5, 5}, {5, 5}},
        {{0, 0}, {1e30f, 0}, {1e30f, 1e30f}, {0, 1e30f}, {0, 0}, {1, 1}},
        {{-1e30f, 0}, {1e30f, 5}, {-1e30f, 10}, {3e38f, -3e38f}, {0, 0}, {2, 2}, {9, 9}},
        {{0, 0}, {kInf, 0}, {0, kInf}, {-kInf, -kInf}, {4, 4}, {8, 1}},
        {{kNaN, 0}, {0, kNaN}, {kNaN, kNaN}, {3, 3}, {7, 9}, {1, 8}},
        {{0, 0}, {1e-40f, 1e-40f}, {0, 1e-40f}, {2e-40f, 0}, {0, 0}, {1e-40f, 0}},
        {{2147483000.f, 2147483000.f}, {-2147483000.f, 2147483000.f}, {0, -2147483000.f},
         {2147483000.f, 2147483000.f}, {1, 1}, {3, 3}},
    };
    for (size_t k = 0; k < strokes.size(); ++k) {
        // Adds the row number to a failure message, since the rows have no names.
        SCOPED_TRACE(k);
        // No shape is expected by name. The row passes if every recogniser returns and the
        // sanitizers report nothing.
        recogniseEverything(strokes[k]);
        RecognitionResult r = strokara::Unitily::recogniseWithPoints(values(strokes[k]));
        strokara::releaseShapeMemory(r);
    }
    // Values that are not points at all become (0, 0).
    RecognitionResult r = strokara::Unitily::recogniseWithPoints(
        {QVariant(QStringLiteral("x")), QVariant(), QVariant(3), QVariant::fromValue(QPointF(9, 9)),
         QVariant(QStringLiteral("y")), QVariant(1.5)});
    strokara::releaseShapeMemory(r);
}

// A null pointer counts as no points, even with a positive count beside it. Each function then
// returns its neutral result, such as 0 or the shape type for none.
TEST_F(RecognitionUntrusted, NullAndEmptyInputs)
{
    EXPECT_EQ(PreprocessPoints(nullptr, 10, nullptr), 0);
    EXPECT_EQ(SubjoinPoints(nullptr, -4, nullptr), 0);
    EXPECT_EQ(UniformSampling(nullptr, 3, nullptr, 12), 0);
    const Points few = {{0, 0}, {10, 0}, {20, 5}};
    // A null output asks for the count only, here with the largest interval that int32_t can hold.
    EXPECT_GT(UniformSampling(few.data(), 3, nullptr, std::numeric_limits<int32_t>::max()), 0);
    // Both limits lie outside the three points, so the count comes back unchanged.
    EXPECT_EQ(OptimizeEndPoint(few.data(), 3, 100, std::numeric_limits<int32_t>::min()), 3);
    EXPECT_EQ(CountLength_P(nullptr, 7), 0.0);
    EXPECT_EQ(RecogniseEleShape_P(nullptr, 7).type, RecognitionShapeNone);
    EXPECT_EQ(RecogniseCurveFoldLine(nullptr, 7).type, RecognitionShapeNone);
    EXPECT_EQ(FindInflexionByDif(nullptr, 7, nullptr), 0);
    EXPECT_EQ(ComInflexion(nullptr, 3, nullptr, 2, nullptr), 0);
    EXPECT_EQ(OptimizedInflexion(nullptr, nullptr, 4, nullptr, 15, 15), 0);
    // Indices 9 and 3 are both past the last point, index 2, so the points must not be read.
    EXPECT_EQ(LineAngle(few.data(), 9, 3), 0.0);
    EXPECT_EQ(Fun(7, nullptr), 0.0);
    EXPECT_EQ(SeekSolutionOfEquation(nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(FindCurveEqualtion(few.data(), 3, 0).coefficients[5], -1.0f);
    EXPECT_EQ(FindCurveEqualtion(few.data(), 3, -2).coefficients[0], 0.0f);
    // The sum of these two runs does not fit in int32_t, so they cannot simply be added in that
    // type.
    const int32_t runs[] = {std::numeric_limits<int32_t>::max(), 3};
    int32_t out[2] = {};
    EXPECT_EQ(CombinePoint(nullptr, runs, 2, out), 2);
    // 3e9 is above the int32_t limit of 2147483647, so these corners must not be converted to that
    // type as they stand.
    EXPECT_EQ(JudgeFourPt_P({-3e9f, -3e9f}, {3e9f, -3e9f}, {3e9f, 3e9f}, {-3e9f, 3e9f}), 2);
    // The difference between -3e38 and 3e38 overflows float to infinity. Only a non-negative
    // answer is asked for, since no exact one is meaningful.
    EXPECT_GE(JudgeThreePt_P({-3e38f, 0}, {3e38f, 3e38f}, {0, -3e38f}), 0);
    // The fixture has just cleared the memory, so these stroke numbers refer to nothing stored.
    EXPECT_EQ(RecogniseArrow(strokara::StrokeMemory::current(), 0, 1), 1);
    EXPECT_EQ(RecogniseArrow(strokara::StrokeMemory::current(), 11, 9), 1);
    EXPECT_EQ(CountAngle(-5, {0, 0}, {1, 1}), 0.0f);
    // The history holds ten entries, while the number passed with it is 42.
    const int32_t history[10] = {8, 8, 8, 8, 8, 8, 8, 8, 8, 8};
    RecognitionResult r = RecogniseMulStrokes(few.data(), 3, history, 42, {});
    strokara::releaseShapeMemory(r);
    RecognitionResult fold = strokara::makeRecognitionResult(RecognitionShapeFoldLine);
    EXPECT_EQ(NearestInflexion({0, 0}, {1, 1}, fold).side, 1.0f);
    strokara::releaseShapeMemory(fold);
    // There is nothing to compare here; returning normally is the whole test.
    PostShape(nullptr, 5);
}

// Sends generated strokes through the normal entry point, with the full set of recognisers on some
// of them.
TEST_F(RecognitionUntrusted, RandomStrokesThroughTheDriver)
{
    std::mt19937 rng(2024);
    // Both ends are included, so empty strokes turn up too.
    std::uniform_int_distribution<int> length(0, 60);
    // Mostly canvas-sized scribbles; one stroke of huge jumps.
    const float ranges[] = {3.0f, 300.0f, 2000.0f};
    for (int trial = 0; trial < 61; ++trial) {
        // Trials 0 to 59 cycle through the three ranges, and the last one, 60, uses 1e7.
        const float range = trial == 60 ? 1e7f : ranges[trial % 3];
        std::uniform_real_distribution<float> coord(-range, range);
        Points stroke(static_cast<size_t>(length(rng)));
        // Coordinates are rounded to whole numbers. In the range of 3 this leaves 7 * 7 = 49
        // possible points, so longer strokes are bound to repeat some.
        for (RecognitionPoint &p : stroke)
            p = RecognitionPoint{std::nearbyint(coord(rng)), std::nearbyint(coord(rng))};
        RecognitionResult r = strokara::Unitily::recogniseWithPoints(values(stroke));
        strokara::releaseShapeMemory(r);
        // Trials 0, 10 and so on up to 60, which takes in the one with huge jumps.
        if (trial % 10 == 0)
            recogniseEverything(stroke);
    }
}
