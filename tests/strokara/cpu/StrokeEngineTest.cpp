// The stroke engine: dab placement, spacing, tapers, controls, the no-spacing
// mode, trackNum, and the closed-form curve length against GSL's adaptive
// integration.

#include "strokara/stroke/LineProcess.h"

#include <gsl/gsl_errno.h>
#include <gsl/gsl_integration.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Drives the stroke engine through its C calls as a canvas would: a parameter block is selected, a
// stroke is started, inputs are appended, and the dabs of each append are fetched and compared
// with positions and radii worked out by hand. The engine works on one currently selected block,
// so the fixture owns a block and puts the earlier selection back afterwards. Helpers in the
// fixture turn a list of inputs into a complete stroke, with the last input closing it. The tests
// at the end need no block: they check curve length, plane geometry and random numbers as plain
// functions.
constexpr float kPi = 3.14159265358979f;

LPPosition at(float x, float y) { return LPPosition{x, y}; }

// The defaults are full pressure and an altitude of 0, which lies below the 0.7 where tilt starts
// to act, so an input given by position alone gets no tilt effect.
struct Input {
    LPPosition position;
    float pressure = 1.0f;
    float altitude = 0.0f;
};

// One block, selected for the test, with the engine's defaults.
class StrokeEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The block is filled with defaults before it is selected. The engine keeps a pointer to
        // it, and the returned earlier selection must go back in TearDown because this block dies
        // with the fixture.
        lpInitParaObj(&block);
        previous = lpSetParaObj(&block);
    }
    void TearDown() override { lpSetParaObj(previous); }

    // Fetches and frees the dabs of the last append call.
    std::vector<LPPoint> fetch()
    {
        LPPoint *points = nullptr;
        // The engine hands over ownership of the array, which is why it is released with std::free
        // after the copy. The pointer can come back null, and then the range is built with length
        // 0.
        const uint32_t count = lpGetLastLineSegmentPoints1V(&points);
        std::vector<LPPoint> dabs(points, points + (points ? count : 0));
        std::free(points);
        return dabs;
    }

    // Runs a whole stroke; the last input is the end call.
    std::vector<LPPoint> stroke(const std::vector<Input> &inputs, std::vector<uint32_t> *perCall = nullptr)
    {
        // The list must not be empty, since the first input becomes the start call. That call
        // yields no count, so perCall holds one entry fewer than there are inputs, and a list of
        // one input would never reach the end call.
        std::vector<LPPoint> all;
        lpStartLineWithParams(inputs.front().position, inputs.front().pressure, inputs.front().altitude);
        for (size_t i = 1; i < inputs.size(); ++i) {
            const uint32_t n = lpAppendingLineWithParams(i + 1 == inputs.size(), inputs[i].position,
                                                         inputs[i].pressure, inputs[i].altitude);
            // Fetching has to follow each append directly, because the engine offers only the dabs
            // of the latest one. The number fetched must match the number the append reported.
            const std::vector<LPPoint> dabs = fetch();
            EXPECT_EQ(dabs.size(), n);
            if (perCall) perCall->push_back(n);
            all.insert(all.end(), dabs.begin(), dabs.end());
        }
        return all;
    }

    // Runs the positions at pressure 1 and altitude 0. With the default control weights this gives
    // a dab radius of 12, the middle of the range from 0.2 x 20 to 1 x 20.
    std::vector<LPPoint> line(std::vector<LPPosition> positions)
    {
        std::vector<Input> inputs;
        for (const LPPosition &p : positions) inputs.push_back(Input{p});
        return stroke(inputs);
    }

    LPParaObj block;
    LPParaObj *previous = nullptr;
};

TEST_F(StrokeEngineTest, TraceGrowsBy16ThenBy30AndKeepsItsDabs)
{
    // Zeroed by hand first, then given its starting storage of 10 dabs by lpInitTrace.
    LPTrace trace = {nullptr, 0, 0};
    lpInitTrace(&trace);
    EXPECT_EQ(trace.capacity, 10u);
    std::vector<uint32_t> capacities;
    for (int i = 0; i < 90; ++i) {
        ASSERT_TRUE(lpAddPointInTrace(&trace, LPPoint{at(float(i), 0), 1.0f, {0, 0, 0}}));
        // Records a capacity only when it changes. Storage grows when a dab no longer fits: the
        // 11th dab takes it from 10 to 26, the 27th to 56, the 57th to 86 and the 87th to 116.
        if (capacities.empty() || capacities.back() != trace.capacity) capacities.push_back(trace.capacity);
    }
    EXPECT_EQ(capacities, (std::vector<uint32_t>{10, 26, 56, 86, 116}));
    // Each dab carries its index as x, so a growth step that lost or moved earlier dabs would show
    // here.
    for (uint32_t i = 0; i < trace.count; ++i) EXPECT_EQ(trace.points[i].position.x, float(i));
    // Clearing drops the dabs but keeps the storage for the next use, while freeing also resets
    // the pointer and the capacity.
    lpClrTrace(&trace);
    EXPECT_EQ(trace.count, 0u);
    EXPECT_EQ(trace.capacity, 116u);
    lpFreeTrace(&trace);
    EXPECT_EQ(trace.points, nullptr);
    EXPECT_EQ(trace.capacity, 0u);
    // A trace without storage grows on the first dab.
    EXPECT_TRUE(lpAddPointInTrace(&trace, LPPoint{at(1, 1), 1.0f, {0, 0, 0}}));
    EXPECT_EQ(trace.capacity, 16u);
    lpFreeTrace(&trace);
}

TEST_F(StrokeEngineTest, PropertiesByIdConvertToTheFieldType)
{
    lpSetPropertyf(1, 32.0f);
    EXPECT_EQ(block.radius, 32.0f);
    // The ids do not follow the order of the fields: 6 is speed, 7 is pressure and 8 is altitude.
    // Distinct values make a mix-up visible.
    lpSetPropertyf(7, -0.5f);
    lpSetPropertyf(8, 0.25f);
    lpSetPropertyf(6, 0.75f);
    EXPECT_EQ(block.radiusControl.pressure, -0.5f);
    EXPECT_EQ(block.radiusControl.altitude, 0.25f);
    EXPECT_EQ(block.radiusControl.speed, 0.75f);
    lpSetPropertyb(11, false);
    EXPECT_FALSE(block.smoothEnabled);
    lpSetPropertyi(17, 2);
    EXPECT_EQ(block.trackNum, 2);
    EXPECT_EQ(lpGetPropertyi(17), 2);
    EXPECT_EQ(lpGetPropertyPointer(20), &block.minPointsDistance);

    // A float written to a bool id stays inside the bool and its neighbour.
    const float spacing = block.pointsDistance;
    // Writing four float bytes straight through the pointer of a one-byte bool would spill over,
    // so the setter has to convert by the type of the field. The spacing value is compared before
    // and after to prove it.
    lpSetPropertyf(2, 0.0f);
    EXPECT_FALSE(block.pointsDistanceEnabled);
    EXPECT_EQ(block.pointsDistance, spacing);
    lpSetPropertyd(2, 1.0);
    EXPECT_TRUE(lpGetPropertyb(2));
    lpSetPropertyd(3, 0.25);
    EXPECT_DOUBLE_EQ(lpGetPropertyd(3), 0.25);

    // These ids have no field, including gaps between valid ones. Writes to them must be ignored
    // and reads must give zero or false, with a null pointer as the sign of an unknown id.
    for (int32_t id : {0, 4, 12, 19, 21, -1, 1000}) {
        EXPECT_EQ(lpGetPropertyPointer(id), nullptr) << id;
        lpSetPropertyf(id, 5.0f);
        lpSetPropertyi(id, 5);
        lpSetPropertyd(id, 5.0);
        EXPECT_EQ(lpGetPropertyf(id), 0.0f) << id;
        EXPECT_EQ(lpGetPropertyi(id), 0) << id;
        EXPECT_FALSE(lpGetPropertyb(id)) << id;
    }
}

TEST_F(StrokeEngineTest, SelectingNoBlockMakesTheDefaultBlockCurrent)
{
    // Selecting null falls back to the shared default block and returns the block that was
    // current. The values read below are those of the default block, so a test that changed it
    // would disturb this one.
    LPParaObj *mine = lpSetParaObj(nullptr);
    EXPECT_EQ(mine, &block);
    EXPECT_EQ(lpGetPropertyPointer(1), &lpDefaultParaObj.radius);
    EXPECT_EQ(lpGetPropertyf(1), 20.0f);
    EXPECT_EQ(lpGetPropertyf(9), 0.2f);
    EXPECT_EQ(lpGetPropertyf(16), 0.1f);
    EXPECT_EQ(lpGetPropertyf(18), 100.0f);
    EXPECT_EQ(lpSetParaObj(&block), &lpDefaultParaObj);
}

TEST_F(StrokeEngineTest, StartAndEndOnlyLayAStartDabAndAStraightSegment)
{
    // An endRadius of 0 switches the end taper off, so the radius stays constant. Dabs then fall
    // at 0, 1.8, 3.6, 5.4, 7.2 and 9.0; the next would be at 10.8, past the end. Two points give
    // nothing to curve, so smoothing makes no difference.
    block.endRadius = 0.0f;
    for (bool smooth : {true, false}) {
        block.smoothEnabled = smooth;
        const std::vector<LPPoint> dabs = line({at(0, 0), at(10, 0)});
        // Radius (0.2 + 1) / 2 x 20 = 12, spacing 0.15 x 12 = 1.8.
        ASSERT_EQ(dabs.size(), 6u) << smooth;
        for (size_t i = 0; i < dabs.size(); ++i) {
            EXPECT_NEAR(dabs[i].position.x, 1.8f * float(i), 1e-4f);
            EXPECT_EQ(dabs[i].position.y, 0.0f);
            EXPECT_FLOAT_EQ(dabs[i].radius, 12.0f);
        }
    }
}

TEST_F(StrokeEngineTest, EndTaperGrowsFromNothingWithoutJitterAndFromTheFloorWithIt)
{
    // endRadius 0.1 by default: the end call tapers from lastRadius (0).
    std::vector<LPPoint> dabs = line({at(0, 0), at(10, 0)});
    ASSERT_FALSE(dabs.empty());
    EXPECT_GT(dabs.front().position.x, 0.0f);
    // The taper runs linearly from 0 to endRadius x radius = 0.1 x 20 = 2 over the 10 px, so at x
    // = 5 the radius is 1. The dab at x = 0 would have no size and is not laid.
    for (const LPPoint &d : dabs) EXPECT_NEAR(d.radius, 2.0f * d.position.x / 10.0f, 1e-4f);
    EXPECT_NEAR(dabs.back().radius, 2.0f, 1e-4f);

    // With radius jitter on, the radius is held at or above minRadius x radius = 0.2 x 20 = 4. The
    // dab at x = 0 therefore has a size and is laid.
    block.radiusTingle = 0.5f;
    dabs = line({at(0, 0), at(10, 0)});
    ASSERT_FALSE(dabs.empty());
    EXPECT_EQ(dabs.front().position.x, 0.0f);
    EXPECT_FLOAT_EQ(dabs.front().radius, 0.2f * 20.0f);
}

TEST_F(StrokeEngineTest, SpacingIsFlooredAtMinPointsDistanceAfterTheFirstStep)
{
    // Equal minimum and maximum pin the dab radius to 1 x 2 = 2 px, so the spacing depends on
    // nothing but the two distance settings.
    block.minRadius = 1.0f;
    block.maxRadius = 1.0f;
    block.radius = 2.0f;
    block.endRadius = 0.0f;
    block.smoothEnabled = false;
    const std::vector<LPPoint> dabs = line({at(0, 0), at(2, 0)});
    // Start dab, then the first step 2 x 0.15 = 0.3, then steps of 0.5 (not 0.3).
    const std::vector<float> expected{0.0f, 0.3f, 0.8f, 1.3f, 1.8f};
    ASSERT_EQ(dabs.size(), expected.size());
    for (size_t i = 0; i < dabs.size(); ++i) EXPECT_NEAR(dabs[i].position.x, expected[i], 1e-4f);
}

TEST_F(StrokeEngineTest, SpeedFactorFollowsTheAverageInputDistance)
{
    block.pointsDistanceEnabled = false;
    block.speedSencitive = 1.0f;
    block.sensitivity = 50.0f;
    block.endRadius = 0.0f;
    const struct {
        float distance;
        float factor;
    } rows[] = {{4.9f, 1.0f}, {5.0f, 0.9f}, {25.0f, 0.5f}, {50.0f, 0.0f}, {80.0f, 0.0f}};
    // With one append the average is simply its distance. From 5 px on, the factor is 1 - distance
    // / sensitivity, so 25 px gives 1 - 25 / 50 = 0.5, and it stops at 0 from 50 px up. Below 5 px
    // the movement counts as standing still and the factor is 1.
    for (const auto &row : rows) {
        lpStartLine(at(0, 0));
        ASSERT_EQ(lpAppendingLine(false, at(row.distance, 0)), 1u);
        const std::vector<LPPoint> dabs = fetch();
        ASSERT_EQ(dabs.size(), 1u);
        EXPECT_NEAR(dabs[0].control.speed, row.factor, 1e-6f) << row.distance;
        // Closes the stroke before the next row starts one, and the fetch after it releases the
        // dabs of the end call.
        lpAppendingLine(true, at(row.distance, 0));
        fetch();
    }
}

TEST_F(StrokeEngineTest, StartTaperLimitsTheRadiusOverStrokeControlValuePixels)
{
    block.startRadius = 0.2f;
    block.strokeControlValue = 100.0f;
    block.endRadius = 0.0f;
    block.smoothEnabled = false;
    std::vector<LPPosition> positions;
    // Inputs 20 px apart spread the 100 px taper over several pieces, so the distance travelled
    // has to carry over from one append to the next.
    for (int x = 0; x <= 300; x += 20) positions.push_back(at(float(x), 0));
    const std::vector<LPPoint> dabs = line(positions);
    const float R = 20.0f, full = 12.0f;
    bool sawMiddle = false;
    for (const LPPoint &d : dabs) {
        const float x = d.position.x;
        if (x <= 100.0f) {
            // The limit rises linearly from 0.2 x 20 = 4 at the start to 20 at 100 px. At 25 px it
            // is 20 x (0.2 + 0.2) = 8. It only caps the radius, which would be 12 without it.
            EXPECT_LE(d.radius, R * (0.2f + 0.8f * x / 100.0f) + 1e-4f) << x;
            if (std::fabs(x - 50.0f) < 1.0f) {
                EXPECT_LE(d.radius, 0.6f * R + 1e-4f);
                sawMiddle = true;
            }
        } else if (x > 102.0f) {
            EXPECT_FLOAT_EQ(d.radius, full) << x;
        }
    }
    // Guards against an empty pass: the midpoint check counts only if some dab really fell within
    // 1 px of x = 50.
    EXPECT_TRUE(sawMiddle);
    EXPECT_FLOAT_EQ(dabs.front().radius, 0.2f * R);
}

TEST_F(StrokeEngineTest, RadiusFollowsPressureAndTiltControls)
{
    block.pointsDistanceEnabled = false;
    block.endRadius = 0.0f;
    // R 20, minRadius 0.2, maxRadius 1, mid 0.6; one dab per input at its targets.
    const struct {
        float pressureWeight, altitudeWeight, pressure, altitude, radius;
    } rows[] = {
        {1.0f, 0.0f, 1.0f, 0.0f, 20.0f},   // hardest pressure: up to min(mid + c, max)
        {1.0f, 0.0f, 0.0f, 0.0f, 4.0f},    // no pressure: c x minRadius + (1 - c) x mid
        {-1.0f, 0.0f, 1.0f, 0.0f, 4.0f},   // negative weight: down to lo, clamped to minRadius
        {-1.0f, 0.0f, 0.0f, 0.0f, 12.0f},  // no pressure keeps mid
        {1.0f, 0.0f, -1.0f, 0.0f, 12.0f},  // no pressure information: no effect
        {0.0f, 1.0f, 1.0f, 1.0f, 32.0f},   // full tilt adds c, without a clamp
        {0.0f, 1.0f, 1.0f, 0.6f, 12.0f},   // below 0.7 tilt has no effect
    };
    for (const auto &row : rows) {
        block.radiusControl = {row.pressureWeight, row.altitudeWeight, 0.0f};
        // The same pressure and altitude at all three inputs keep the targets constant. Without
        // spacing the start lays nothing, so the two appends give two dabs.
        const std::vector<LPPoint> dabs =
            stroke({Input{at(0, 0), row.pressure, row.altitude}, Input{at(10, 0), row.pressure, row.altitude},
                    Input{at(20, 0), row.pressure, row.altitude}});
        ASSERT_EQ(dabs.size(), 2u);
        for (const LPPoint &d : dabs) {
            EXPECT_NEAR(d.radius, row.radius, 1e-4f) << row.pressureWeight << " " << row.pressure;
            EXPECT_EQ(d.control.pressure, row.pressure);
        }
    }
}

TEST_F(StrokeEngineTest, WithoutSpacingEachLaidInputGetsOneDabAtItself)
{
    block.pointsDistanceEnabled = false;
    const std::vector<LPPosition> positions{at(0, 0), at(3, 4), at(9, 4), at(9, 10), at(20, 12)};
    const std::vector<LPPoint> dabs = line(positions);
    // The start only sets the origin, so dab i belongs to input i + 1. Smoothing is on by default,
    // yet the dabs sit exactly on the inputs and not on points of a curve.
    ASSERT_EQ(dabs.size(), positions.size() - 1);
    for (size_t i = 0; i < dabs.size(); ++i) {
        EXPECT_EQ(dabs[i].position.x, positions[i + 1].x);
        EXPECT_EQ(dabs[i].position.y, positions[i + 1].y);
    }
}

TEST_F(StrokeEngineTest, TrackNumHoldsBackTwoOfEveryThreeAppends)
{
    block.trackNum = 2;
    block.smoothEnabled = false;
    std::vector<Input> inputs;
    // Ten inputs make one start and nine appends. With trackNum 2, appends 0 and 1 are held back
    // and append 2 lays, then the same again up to append 5.
    for (int i = 0; i <= 9; ++i) inputs.push_back(Input{at(10.0f * float(i), 0)});
    std::vector<uint32_t> counts;
    stroke(inputs, &counts);
    ASSERT_EQ(counts.size(), 9u);
    for (size_t i = 0; i < 8; ++i) {
        if (i % 3 == 2)
            EXPECT_GT(counts[i], 0u) << i;
        else
            EXPECT_EQ(counts[i], 0u) << i;
    }
    EXPECT_GT(counts[8], 0u); // the end call always lays
}

TEST_F(StrokeEngineTest, HeldBackAppendsPublishNoDabs)
{
    block.trackNum = 1;
    lpStartLine(at(0, 0));
    EXPECT_EQ(lpAppendingLine(false, at(10, 0)), 0u);
    // A pointer value that is neither null nor usable shows that the call itself writes null when
    // there is nothing to fetch.
    LPPoint *points = reinterpret_cast<LPPoint *>(0x1);
    EXPECT_EQ(lpGetLastLineSegmentPoints1V(&points), 0u);
    EXPECT_EQ(points, nullptr);
    lpAppendingLine(true, at(20, 0));
    // Passing null only asks for the count. The dabs stay with the engine, so the next call can
    // still take them.
    EXPECT_GT(lpGetLastLineSegmentPoints1V(nullptr), 0u);
    // Handed out once: a second fetch gets nothing to free twice.
    LPPoint *first = nullptr;
    const uint32_t count = lpGetLastLineSegmentPoints1V(&first);
    EXPECT_GT(count, 0u);
    ASSERT_NE(first, nullptr);
    LPPoint *second = reinterpret_cast<LPPoint *>(0x1);
    EXPECT_EQ(lpGetLastLineSegmentPoints1V(&second), 0u);
    EXPECT_EQ(second, nullptr);
    std::free(first);
}

TEST_F(StrokeEngineTest, PressureMinusOneIsCarriedByEveryDab)
{
    block.radiusControl = {1.0f, 0.0f, 0.0f};
    block.endRadius = 0.0f;
    std::vector<Input> inputs;
    // A pressure of -1 means that none was reported. The pressure weight is 1, so if the value
    // were clamped to 0 or blended on the way, the radius would leave the middle value of 0.6 x 20
    // = 12. The inputs lie on a parabola to bring in curved pieces.
    for (int i = 0; i < 8; ++i) inputs.push_back(Input{at(15.0f * float(i), float(i * i)), -1.0f, 0.0f});
    const std::vector<LPPoint> dabs = stroke(inputs);
    ASSERT_GT(dabs.size(), 10u);
    for (const LPPoint &d : dabs) {
        EXPECT_EQ(d.control.pressure, -1.0f);
        EXPECT_FLOAT_EQ(d.radius, 12.0f);
    }
}

TEST_F(StrokeEngineTest, ThreePointsInLineAndInOrderAreLaidAsASegment)
{
    const struct {
        LPPosition p0, p1, p2;
        bool inLine;
    } rows[] = {
        {at(0, 0), at(5, 0), at(10, 0), true},
        {at(0, 0), at(2, 2), at(10, 10), true},
        {at(0, 0), at(0, 0), at(10, 0), true},
        {at(0, 0), at(12, 0), at(10, 0), false},  // in line, out of order
        {at(0, 0), at(5, 1), at(10, 0), false},
    };
    // Points count as in order when the middle one lies between the other two or on the first. At
    // x = 12 it is past the end at 10, so the path turns back and is no plain segment.
    for (const auto &row : rows) EXPECT_EQ(lp3PositionInLineWithOrder(row.p0, row.p1, row.p2), row.inLine);

    // A straight smoothed stroke: every dab on the line, evenly spaced.
    block.endRadius = 0.0f;
    // Even spacing over four inputs shows that the distance left over at the end of a piece is
    // carried into the next. If each piece began afresh, the dabs would bunch or gap at the joins.
    const std::vector<LPPoint> dabs = line({at(0, 0), at(10, 0), at(20, 0), at(30, 0), at(40, 0)});
    ASSERT_GT(dabs.size(), 10u);
    for (size_t i = 0; i < dabs.size(); ++i) {
        EXPECT_EQ(dabs[i].position.y, 0.0f);
        EXPECT_NEAR(dabs[i].position.x, 1.8f * float(i), 1e-3f);
    }
}

TEST_F(StrokeEngineTest, CurvedStrokeKeepsItsSpacingAlongTheCurve)
{
    block.endRadius = 0.0f;
    std::vector<LPPosition> positions;
    for (int i = 0; i <= 12; ++i) {
        // Thirteen points, 15 degrees apart, on a half circle of radius 100. On that circle a 1.8
        // px arc is longer than its chord by only about 0.00002 px, so the chord serves as a
        // measure of the arc.
        const float a = float(i) * kPi / 12.0f;
        positions.push_back(at(100.0f * std::cos(a), 100.0f * std::sin(a)));
    }
    const std::vector<LPPoint> dabs = line(positions);
    ASSERT_GT(dabs.size(), 50u);
    for (size_t i = 1; i < dabs.size(); ++i) {
        const float chord = lpEuclidDistanceOfTwoPosition(dabs[i - 1].position, dabs[i].position);
        // The chord is at most the arc; the parameter search is good to 0.01 px.
        EXPECT_NEAR(chord, 1.8f, 0.03f) << i;
    }
}

TEST_F(StrokeEngineTest, TwoBlocksDrivenAlternatelyKeepTheirOwnStrokes)
{
    // The canvas drives its sub-line and line blocks in turn for every input.
    LPParaObj sub;
    lpInitParaObj(&sub);
    // A radius of 4 gives dabs of 0.6 x 4 = 2.4 px and a first step of 0.15 x 2.4 = 0.36 px. Later
    // steps are raised to the minimum distance of 0.5 px.
    sub.radius = 4.0f;
    sub.endRadius = 0.0f;
    block.endRadius = 0.0f;
    std::vector<LPPoint> lineDabs, subDabs;
    const std::vector<LPPosition> positions{at(0, 0), at(10, 0), at(20, 0), at(30, 0)};
    for (size_t i = 0; i < positions.size(); ++i) {
        for (LPParaObj *b : {&sub, &block}) {
            // Each block holds the state of its own stroke, so switching between appends must not
            // disturb the other one. The block has to be selected before its start or append call.
            lpSetParaObj(b);
            if (i == 0) {
                lpStartLine(positions[i]);
                continue;
            }
            lpAppendingLine(i + 1 == positions.size(), positions[i]);
            const std::vector<LPPoint> dabs = fetch();
            (b == &sub ? subDabs : lineDabs).insert((b == &sub ? subDabs : lineDabs).end(), dabs.begin(), dabs.end());
        }
    }
    lpSetParaObj(&block);
    // Each block spaces by its own radius along the whole line: 1.8 and 0.5 px.
    ASSERT_EQ(lineDabs.size(), 17u);
    // The line block lays dabs from 0 to 16 x 1.8 = 28.8 px, which makes 17 within its 30 px.
    for (size_t i = 0; i < lineDabs.size(); ++i) EXPECT_NEAR(lineDabs[i].position.x, 1.8f * float(i), 1e-3f);
    ASSERT_GT(subDabs.size(), 50u);
    for (const LPPoint &d : subDabs) EXPECT_FLOAT_EQ(d.radius, 0.6f * 4.0f);
    EXPECT_NEAR(subDabs[1].position.x - subDabs[0].position.x, 0.36f, 1e-4f);
    EXPECT_NEAR(subDabs[2].position.x - subDabs[1].position.x, 0.5f, 1e-4f);
}

TEST_F(StrokeEngineTest, ShortFormsPassTheirDefaultPressureAndAltitude)
{
    block.pointsDistanceEnabled = false;
    lpStartLine(at(0, 0));
    // The short start form passes an altitude of 1 but the short append form passes 0. The dab
    // shows the values of the append, because without spacing it sits at the input.
    EXPECT_EQ(block.segPressure, 1.0f);
    EXPECT_EQ(block.segAltitude, 1.0f);
    lpAppendingLine(false, at(5, 0));
    std::vector<LPPoint> dabs = fetch();
    ASSERT_EQ(dabs.size(), 1u);
    EXPECT_FLOAT_EQ(dabs[0].control.pressure, 1.0f);
    EXPECT_FLOAT_EQ(dabs[0].control.altitude, 0.0f);
    // Begins a new stroke although the previous one was not ended, and the start sets the segment
    // values again.
    lpStartLineWithPressure(at(0, 0), 0.5f);
    EXPECT_EQ(block.segAltitude, 1.0f);
    lpAppendingLineWithPressure(true, at(5, 0), 0.5f);
    dabs = fetch();
    ASSERT_EQ(dabs.size(), 1u);
    EXPECT_FLOAT_EQ(dabs[0].control.pressure, 0.5f);
}

TEST_F(StrokeEngineTest, RepeatedAndZeroLengthInputsLayNoInvalidDabs)
{
    for (bool smooth : {true, false}) {
        block.smoothEnabled = smooth;
        // A click without movement has length 0, where dividing by the length would give NaN. At
        // most one dab may come out.
        const std::vector<LPPoint> click = line({at(5, 5), at(5, 5)});
        EXPECT_LE(click.size(), 1u);
        // Repeats at the start, in the middle and at the end put zero-length pieces in each
        // position of the stroke.
        const std::vector<LPPoint> dabs = line({at(5, 5), at(5, 5), at(5, 5), at(8, 5), at(8, 5), at(8, 5)});
        for (const LPPoint &d : dabs) {
            EXPECT_TRUE(std::isfinite(d.position.x) && std::isfinite(d.position.y));
            EXPECT_TRUE(std::isfinite(d.radius));
        }
    }
    // Spacing settings of 0 still end the piece.
    block.pointsDistance = 0.0f;
    block.minPointsDistance = 0.0f;
    // With both distances at 0 the step would be 0 and the loop along the piece would never
    // advance, so the engine needs a smallest step of its own. More than 10 dabs on 1 px show that
    // this step is still fine.
    const std::vector<LPPoint> dense = line({at(0, 0), at(1, 0)});
    EXPECT_GT(dense.size(), 10u);
}

// Squared speed A t^2 + B t + C, integrated by GSL.
double gslLength(double A, double B, double C, double t)
{
    struct Coefficients {
        double A, B, C;
    } k{A, B, C};
    gsl_function speed;
    speed.function = [](double u, void *p) {
        const auto *c = static_cast<const Coefficients *>(p);
        // Where the speed touches zero, rounding can push the polynomial slightly below 0, and the
        // square root would then be NaN.
        return std::sqrt(std::max(0.0, c->A * u * u + c->B * u + c->C));
    };
    // The lambda captures nothing so that it can serve as a C function pointer. The coefficients
    // travel through params instead, and k has to outlive the integration.
    speed.params = &k;
    gsl_integration_workspace *workspace = gsl_integration_workspace_alloc(1000);
    double result = 0.0, error = 0.0;
    // The limit of 1000 intervals must not exceed the size the workspace was allocated with.
    gsl_integration_qags(&speed, 0.0, t, 1e-10, 1e-10, 1000, workspace, &result, &error);
    gsl_integration_workspace_free(workspace);
    return result;
}

TEST(QuadraticCurveLength, AgreesWithNumericalIntegration)
{
    // By default GSL aborts the process on an error, such as a tolerance it cannot reach near a
    // cusp. The setting holds for the whole process.
    gsl_set_error_handler_off();
    const struct {
        LPPosition p0, p1, p2;
    } curves[] = {
        {at(0, 0), at(50, 80), at(100, 0)},
        {at(10, 10), at(12, 30), at(40, 12)},
        {at(0, 0), at(10, 0.3f), at(20, 0)},          // nearly straight
        {at(0, 0), at(10, 0.02f), at(20, 0.1f)},      // almost straight
        {at(0, 0), at(30, 0), at(10, 0)},             // in line, turning back (cusp)
        {at(0, 0), at(30, 0.5f), at(10, 0)},          // nearly a cusp
        {at(0, 0), at(0, 0), at(50, 20)},             // control on the start
        {at(-200, 300), at(500, -100), at(900, 800)}, // long
        {at(3, 3), at(3.5f, 3.2f), at(4, 3)},         // short
    };
    for (const auto &c : curves) {
        float A, B, C;
        // The coefficients describe the squared speed. For the cusp row the speed is |60 - 100 t|,
        // which is zero at t = 0.6. The curve runs 18 px out and 8 px back, so its length is 26
        // and not the 10 px between its ends.
        lpGetParaOfBezierLength(c.p0, c.p1, c.p2, &A, &B, &C);
        for (float t : {0.0f, 0.1f, 0.37f, 0.5f, 0.83f, 1.0f}) {
            const double expected = gslLength(A, B, C, t);
            EXPECT_NEAR(lpLengthOfQuadraticBezierGivenParam(A, B, C, t), expected, 0.01)
                << c.p0.x << "," << c.p0.y << " " << c.p1.x << "," << c.p1.y << " " << c.p2.x << "," << c.p2.y
                << " t " << t;
        }
        // The parameter search lands within 0.01 px of the asked length, or
        // brackets it within a parameter interval of 0.001.
        const float total = lpLengthOfQuadraticBezierGivenParam(A, B, C, 1.0f);
        float t = 0.0f;
        for (float s = total / 7.0f; s < total; s += total / 7.0f) {
            // The last t is passed in as the lower start of the search, which works because the
            // asked lengths only increase.
            t = lpGetTInBezierGivenLengthAndParam(A, B, C, s, t);
            const double reached = gslLength(A, B, C, t);
            // On fast curves the parameter interval can end the search first. The long curve
            // starts at about 1612 px per unit of t, so a step of 0.001 is already 1.6 px there.
            // In that case t must lie just short of the asked length, and a little more than one
            // interval further must reach it.
            if (std::fabs(reached - s) < 0.0101) continue;
            EXPECT_LT(reached, s);
            EXPECT_GE(gslLength(A, B, C, std::min(1.0, t + 0.0011)), s - 0.0101);
        }
    }
}

TEST(LineProcessGeometry, ProductsMidpointsAndCurvePoints)
{
    EXPECT_FLOAT_EQ(lpEuclidDistanceOfTwoPosition(at(1, 1), at(4, 5)), 5.0f);
    LPPosition mid;
    lpGetMidPosition(at(2, 4), at(6, -2), &mid);
    EXPECT_EQ(mid.x, 4.0f);
    EXPECT_EQ(mid.y, 1.0f);
    // The first point is the common origin of both vectors: (2, 0) and (0, 3) are perpendicular,
    // so the dot product is 0, while the cross product below is 2 x 3 = 6.
    EXPECT_EQ(lpDotProduct(at(1, 1), at(3, 1), at(1, 4)), 0.0f);
    EXPECT_EQ(lpCrossProduct(at(0, 0), at(2, 0), at(0, 3)), 6.0f);
    LPPosition p;
    // The length is given as a fraction of the segment, not in pixels: a quarter of (10, 20) is
    // (2.5, 5).
    lpGetPositionInSegmentGivenLength(at(0, 0), at(10, 20), 0.25f, &p);
    EXPECT_EQ(p.x, 2.5f);
    EXPECT_EQ(p.y, 5.0f);
    // At t = 0.5 the points weigh 0.25, 0.5 and 0.25, so y is 0.5 x 100 = 50, half the height of
    // the control point.
    lpGetPositionInBezierGivenT(at(0, 0), at(50, 100), at(100, 0), 0.5f, &p);
    EXPECT_EQ(p.x, 50.0f);
    EXPECT_EQ(p.y, 50.0f);
}

TEST(LineProcessRandom, UniformStaysInRangeAndGaussianHasItsMoments)
{
    double sum = 0.0, squares = 0.0;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        const float r = lpRandom();
        ASSERT_GE(r, 0.0f);
        ASSERT_LT(r, 1.0f);
        const float u = lpUniformRandom(-3.0f, 5.0f);
        ASSERT_GE(u, -3.0f);
        ASSERT_LT(u, 5.0f);
        const double g = lpGaussianRandom(10.0f, 2.0f);
        sum += g;
        squares += g * g;
    }
    const double mean = sum / n;
    // The mean of 20000 samples strays by about 2 / sqrt(20000) = 0.014, so 0.1 leaves ample room
    // for chance. The second argument is the standard deviation, not the variance.
    EXPECT_NEAR(mean, 10.0, 0.1);
    EXPECT_NEAR(std::sqrt(squares / n - mean * mean), 2.0, 0.1);
}

} // namespace
