// Brush dynamics: the rules in debug mode (fixed random table), the
// function and callable forms where they differ, and the HSV conversion
// against Python's colorsys.

#include "strokara/brush/BrushDynamics.h"
#include "tests/support/ExternalTool.h"

#include <QtCore/QStringList>

#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>

namespace {

constexpr double kPi = 3.14159265358979323846;
// The weights stand in the order pressure, tilt, speed, as the tests below use them. With all
// three at zero a rule takes nothing from the dab's pressure, tilt or speed.
constexpr LPControlParams kNoControl = {0.0f, 0.0f, 0.0f};

// The defaults are full pressure, no tilt and full speed. A negative pressure in the first place
// stands for a dab without pressure information.
LPPoint dabAt(float x, float y, float radius = 10.0f, LPControlParams pas = {1.0f, 0.0f, 1.0f})
{
    return LPPoint{{x, y}, radius, pas};
}

// Debug mode belongs to the current dynamics state, which outlives a single test. SetUp turns it
// on so that the rules read the fixed table and expected values can be worked out by hand;
// TearDown turns it off so that no later test in the same process inherits it. A test that needs
// real random draws has to switch the mode off itself.
class BrushDynamicsTest : public ::testing::Test {
protected:
    void SetUp() override { SetDebugModel(true); }
    void TearDown() override { SetDebugModel(false); }
};

TEST_F(BrushDynamicsTest, DebugTablesAreFixedAndWrap)
{
    // Later tests work with these entries: index 0 and 1 give the copy counts, index 2 the
    // roundness and index 3 the opacity jitter. A changed table therefore breaks their expected
    // numbers too.
    EXPECT_FLOAT_EQ(PreRandD(0), 0.3965f);
    EXPECT_FLOAT_EQ(PreRandD(1), 0.8405f);
    EXPECT_FLOAT_EQ(PreRandD(2), 0.3533f);
    EXPECT_FLOAT_EQ(PreRandD(3), 0.4466f);
    EXPECT_EQ(PreRandI(0), 423);
    EXPECT_EQ(PreRandI(1), 753);
    EXPECT_EQ(PreRandI(2), 217);
    EXPECT_EQ(PreRandI(3), 42);
    for (int32_t i = 0; i < 1024; ++i) {
        ASSERT_GE(PreRandD(i), 0.0f);
        ASSERT_LT(PreRandD(i), 1.0f);
        ASSERT_GE(PreRandI(i), 0);
        ASSERT_LE(PreRandI(i), 1023);
        // The float table repeats after 1024 entries. The integer table is only required to repeat
        // after 2048, so callers cannot count on the shorter period.
        ASSERT_EQ(PreRandD(i + 1024), PreRandD(i));
        ASSERT_EQ(PreRandI(i + 2048), PreRandI(i));
    }
    // A negative index wraps to the end of the table. A plain C++ remainder would not do this,
    // since -1 % 1024 is -1.
    EXPECT_EQ(PreRandD(-1), PreRandD(1023));
}

TEST_F(BrushDynamicsTest, ZeroControlsAndTinglesLeaveTheBrushAsSet)
{
    const LPPoint dab = dabAt(5, 5);
    const RgbType colour = RgbTypeMake(0.2f, 0.4f, 0.6f);
    for (uint32_t count : {1u, 4u, 9u})
        EXPECT_EQ(distributionCountTingleBlock(dab, count, 0.0f, 3, kNoControl), count);
    const RgbType c = colorTingleBlock(dab, colour, RgbTypeMake(1, 1, 1), 0.0f, 3, kNoControl);
    EXPECT_FLOAT_EQ(c.r, 0.2f);
    EXPECT_FLOAT_EQ(c.g, 0.4f);
    EXPECT_FLOAT_EQ(c.b, 0.6f);
    // With the flag false the 1.0 does not enter, and the angle comes back one full turn further:
    // 0.5 + 6.2832 = 6.7832. The direction is the same, but code comparing the raw numbers has to
    // allow for the turn.
    EXPECT_NEAR(radianTingleBlock(dab, 0.5f, 1.0f, 0.0f, false, 3, kNoControl), 0.5 + 2.0 * kPi, 1e-5);
    // With the flag true the second angle is added, 0.5 + 1.0 = 1.5, and the tingle of 0.7 has no
    // effect.
    EXPECT_FLOAT_EQ(radianTingleBlock(dab, 0.5f, 1.0f, 0.7f, true, 3, kNoControl), 1.5f);
    EXPECT_EQ(textureIndexTingleBlock(dab, 6, false, 3, kNoControl), 0u);
    EXPECT_FLOAT_EQ(flowTingleBlock(dab, 0.8f, 0.0f, 0.0f, 0.0f, 1.0f, 3, kNoControl), 0.8f);
    EXPECT_FLOAT_EQ(FlowTingle(dab, 0.8f, 0.0f, 0.0f, 0.0f, 1.0f, 3, kNoControl), 0.8f);
    // Here the brush's own 0.3 is not what comes back: without control the rule gives a fully
    // round 1. The 0.3 only shows once a control pulls the value down.
    EXPECT_FLOAT_EQ(roundnessTingleBlock(dab, 0.3f, 0.0f, 0.0f, 3, kNoControl), 1.0f);
}

TEST_F(BrushDynamicsTest, PressureControlActsOnlyWithPressure)
{
    // The sign of the weight sets the direction: at -1 a harder press gives less of the brush
    // colour and fewer copies.
    const LPControlParams softer = {-1.0f, 0.0f, 0.0f};
    const RgbType colour = RgbTypeMake(1, 0, 0), back = RgbTypeMake(0, 0, 1);
    // Full pressure with weight -1: t = cos(pi/2) ~ 0, the back colour.
    const RgbType hard = colorTingleBlock(dabAt(0, 0, 10, {1.0f, 0, 1}), colour, back, 0.0f, 0, softer);
    // The cosine of a rounded pi/2 is tiny but not exactly zero, hence a tolerance instead of an
    // exact comparison.
    EXPECT_NEAR(hard.r, 0.0f, 1e-6f);
    EXPECT_NEAR(hard.b, 1.0f, 1e-6f);
    // No pressure information: the step is skipped.
    const RgbType none = colorTingleBlock(dabAt(0, 0, 10, {-1.0f, 0, 1}), colour, back, 0.0f, 0, softer);
    EXPECT_FLOAT_EQ(none.r, 1.0f);
    EXPECT_FLOAT_EQ(none.b, 0.0f);
    // Copy count 4: full pressure with weight -1 leaves one copy.
    EXPECT_EQ(distributionCountTingleBlock(dabAt(0, 0, 10, {1.0f, 0, 1}), 4, 0.0f, 0, softer), 1u);
    // Without pressure information the count stays at 4, although the weight is the same -1 that
    // reduced it to 1 at full pressure.
    EXPECT_EQ(distributionCountTingleBlock(dabAt(0, 0, 10, {-1.0f, 0, 1}), 4, 0.0f, 0, softer), 4u);
}

TEST_F(BrushDynamicsTest, NearestIntegerRoundsTiesToEven)
{
    // Speed weight 1 at speed 0.25 gives S(1) = sqrt(0.25) = 0.5 exactly.
    const LPPoint dab = dabAt(0, 0, 10, {1.0f, 0.0f, 0.25f});
    // 0.25 and its root 0.5 are exact in binary, so the products below land precisely on a half.
    // With a speed such as 0.3 no tie would arise and the test would say nothing about rounding.
    const LPControlParams bySpeed = {0.0f, 0.0f, 1.0f};
    // (6 - 1) x 0.5 = 2.5 -> 2 (not 3): 3 copies; (4 - 1) x 0.5 = 1.5 -> 2: 3 copies.
    EXPECT_EQ(distributionCountTingleBlock(dab, 6, 0.0f, 0, bySpeed), 3u);
    // 1.5 goes to 2 under ties-to-even and under half-up alike; it rules out cutting off the
    // fraction. The 2.5 of the six-copy case separates the two, since half-up would give 4 copies.
    EXPECT_EQ(distributionCountTingleBlock(dab, 4, 0.0f, 0, bySpeed), 3u);
    // Tip index (1 - 0.5) x (6 - 1) = 2.5 -> 2; x (8 - 1) = 3.5 -> 4.
    EXPECT_EQ(textureIndexTingleBlock(dab, 6, false, 0, bySpeed), 2u);
    // As with the counts, 3.5 goes up to the even 4 while 2.5 goes down to the even 2.
    EXPECT_EQ(textureIndexTingleBlock(dab, 8, false, 0, bySpeed), 4u);
}

TEST_F(BrushDynamicsTest, CopyCountTingleUsesTheTableAndNeverGoesNegative)
{
    // The random factor is 2r - 1, so r below 0.5 removes copies and r above 0.5 adds them. With
    // one copy and tingle 50, index 0 gives 1 + nearbyint(-10.35) = -9. The count is unsigned, so
    // it has to be held at 0 before the conversion, or it would wrap to a huge number.
    const LPPoint dab = dabAt(0, 0);
    // Index 1: r = 0.8405; n = 5 + nearbyint(5 x 0.681 x 1) = 8.
    EXPECT_EQ(distributionCountTingleBlock(dab, 5, 1.0f, 1, kNoControl), 8u);
    // Index 0: r = 0.3965; n = 5 + nearbyint(5 x -0.207 x 1) = 4.
    EXPECT_EQ(distributionCountTingleBlock(dab, 5, 1.0f, 0, kNoControl), 4u);
    // A large tingle cannot give a negative count.
    EXPECT_EQ(distributionCountTingleBlock(dab, 1, 50.0f, 0, kNoControl), 0u);
    // The function form gives the same count as the callable for the same input.
    EXPECT_EQ(DistributionCountTingle(dab, 5, 1.0f, 1, kNoControl), 8u);
}

TEST_F(BrushDynamicsTest, RepeatedPositionsTurnByTheNextTableEntries)
{
    const LPPoint dab = dabAt(100, 50, 10);
    const float theta = 0.3f, distribution = 2.0f;
    const int32_t index = 5;
    // The offset length comes from the table entry at the index alone and stays the same for each
    // repeat. With distribution 2 and radius 10 it lies between -10 and 10.
    const double amount = (PreRandD(index) - 0.5) * distribution * 10.0;
    // A fresh position resets the repeat counter.
    positionTingleBlock(dabAt(0, 0), distribution, true, index, theta, kNoControl);
    // The same dab position three times in a row: the rule remembers the last position and counts
    // how often it returns. Only the angle depends on that count, so the copies lie on a circle
    // around the dab instead of on top of each other.
    for (int repeat = 0; repeat < 3; ++repeat) {
        const LPPosition p = positionTingleBlock(dab, distribution, true, index, theta, kNoControl);
        // Each repeat moves 64 entries on, so index 5 reads entries 5, 69 and 133. The table wraps
        // at 1024, which brings the first angle back after 16 repeats.
        const double phi = 2.0 * kPi * PreRandD(index + 64 * repeat);
        // The offset has the parts amount x cos(phi) along (sin theta, cos theta) and amount x
        // sin(phi) along (cos theta, -sin theta). These axes are perpendicular, so the distance
        // from the dab is the amount whatever phi is.
        EXPECT_NEAR(p.x, 100.0 + amount * std::cos(phi) * std::sin(theta) + amount * std::sin(phi) * std::cos(theta),
                    1e-3);
        EXPECT_NEAR(p.y, 50.0 + amount * std::cos(phi) * std::cos(theta) - amount * std::sin(phi) * std::sin(theta),
                    1e-3);
    }
    // One axis: along (sin theta, cos theta) only.
    const LPPosition along = positionTingleBlock(dabAt(7, 7, 10), distribution, false, index, theta, kNoControl);
    // With the flag false no phi enters: the full amount goes along the first axis, and its sign
    // picks the side.
    EXPECT_NEAR(along.x, 7.0 + amount * std::sin(theta), 1e-4);
    EXPECT_NEAR(along.y, 7.0 + amount * std::cos(theta), 1e-4);
}

TEST_F(BrushDynamicsTest, RoundnessAtTheMiddleKeepsTheBrushRoundness)
{
    // Speed weight 1 at speed 0.25: b = 0.5, so the value is the roundness itself.
    const LPPoint dab = dabAt(0, 0, 10, {1.0f, 0.0f, 0.25f});
    // With this weight b is the square root of the speed, so speeds 0, 0.25 and 1 give b = 0, 0.5
    // and 1.
    const LPControlParams bySpeed = {0.0f, 0.0f, 1.0f};
    EXPECT_FLOAT_EQ(roundnessTingleBlock(dab, 0.4f, 0.0f, 0.0f, 2, bySpeed), 0.4f);
    // b 0 gives 0 and b 1 gives 1.
    EXPECT_FLOAT_EQ(roundnessTingleBlock(dabAt(0, 0, 10, {1, 0, 0}), 0.4f, 0.0f, 0.0f, 2, bySpeed), 0.0f);
    // The three points pin the curve down at both ends and in the middle: 0, 0.4 and 1 for a brush
    // roundness of 0.4.
    EXPECT_FLOAT_EQ(roundnessTingleBlock(dabAt(0, 0, 10, {1, 0, 1}), 0.4f, 0.0f, 0.0f, 2, bySpeed), 1.0f);
    // With a tingle the callable steps towards r twice, the function once.
    const double r = PreRandD(2);
    // Each step covers roundness x tingle = 0.4 x 0.5 = 0.2 of the way to r. With r = 0.3533 the
    // first step gives 0.39066 and the second 0.38319, far enough apart for the 1e-6 tolerance to
    // tell the forms apart.
    double once = 0.4 + (r - 0.4) * 0.4 * 0.5;
    double twice = once + (r - once) * 0.4 * 0.5;
    EXPECT_NEAR(RoundnessTingle(dab, 0.4f, 0.5f, 0.0f, 2, bySpeed), once, 1e-6);
    EXPECT_NEAR(roundnessTingleBlock(dab, 0.4f, 0.5f, 0.0f, 2, bySpeed), twice, 1e-6);
}

TEST_F(BrushDynamicsTest, FlowDecayAndPressureSpan)
{
    const LPPoint dab = dabAt(0, 0, 10, {0.0f, 0.0f, 1.0f});
    // The decay factor is 1 - index / 10, so index 5 halves 0.8 to 0.4.
    EXPECT_FLOAT_EQ(flowTingleBlock(dab, 0.8f, 0.0f, 10.0f, 0.0f, 1.0f, 5, kNoControl), 0.4f);
    EXPECT_FLOAT_EQ(flowTingleBlock(dab, 0.8f, 0.0f, 10.0f, 0.0f, 1.0f, 10, kNoControl), 0.0f);
    // Past the decay length the factor would be negative, 1 - 1.4 = -0.4; the flow is held at 0.
    EXPECT_FLOAT_EQ(flowTingleBlock(dab, 0.8f, 0.0f, 10.0f, 0.0f, 1.0f, 14, kNoControl), 0.0f);
    // No pressure with weight 0.5: the callable starts from 1 - 0.5, the
    // function from minFlow.
    const LPControlParams byPressure = {0.5f, 0.0f, 0.0f};
    EXPECT_FLOAT_EQ(flowTingleBlock(dab, 1.0f, 0.0f, 0.0f, 0.2f, 0.9f, 0, byPressure), 0.5f);
    // The lower bound separates the forms: the callable's 0.5 lies inside 0.2..0.9 and is kept,
    // while the function falls to 0.2.
    EXPECT_FLOAT_EQ(FlowTingle(dab, 1.0f, 0.0f, 0.0f, 0.2f, 0.9f, 0, byPressure), 0.2f);
    // Tilt lowers the flow for a positive weight, within minFlow..maxFlow.
    const LPPoint tilted = dabAt(0, 0, 10, {1.0f, 1.0f, 1.0f});
    // Full tilt with weight 0.5 takes half of the flow: 1 - 0.5 = 0.5.
    EXPECT_FLOAT_EQ(flowTingleBlock(tilted, 1.0f, 0.0f, 0.0f, 0.1f, 1.0f, 0, {0.0f, 0.5f, 0.0f}), 0.5f);
    // minFlow above maxFlow is still well defined.
    EXPECT_TRUE(std::isfinite(flowTingleBlock(tilted, 1.0f, 0.0f, 0.0f, 0.9f, 0.1f, 0, kNoControl)));
}

TEST_F(BrushDynamicsTest, OpacityCurvesAndTheirJitter)
{
    const LPControlParams pav = {0.5f, 0.8f, 0.25f};
    // The curves run between the minimum 0.2 and the opacity 0.8. Type 1 falls in equal steps of
    // 0.06 and index 6 has taken five of them, giving 0.5; at index 40 it rests on the minimum.
    // The unknown type 42 leaves the opacity at 0.8.
    const struct {
        int32_t type, index;
        float expected;
    } rows[] = {
        {1, 6, 0.8f - 5.0f * (0.8f - 0.2f) / 10.0f}, {1, 40, 0.2f}, {2, 6, 0.2f + 0.6f * 0.5f},
        {3, 0, 0.2f + 0.6f * 0.25f},                 {4, 0, 0.2f + 0.6f * 0.75f}, {5, 0, 0.2f + 0.6f * 0.25f},
        {7, 0, 0.2f + 0.6f * 0.5f},                  {10, 0, 0.2f + 0.6f * 0.2f}, {42, 0, 0.8f},
    };
    for (const auto &row : rows) {
        // The jitter is 0 here, so both forms show the bare curve and have to agree.
        EXPECT_NEAR(opacityTingleBlock(0.8f, 0.0f, row.type, 10, 0.2f, row.index, pav), row.expected, 1e-6)
            << row.type;
        EXPECT_NEAR(OpacityTingle(0.8f, 0.0f, row.type, 10, 0.2f, row.index, pav), row.expected, 1e-6) << row.type;
    }
    // No length: no division by zero.
    EXPECT_TRUE(std::isfinite(opacityTingleBlock(0.8f, 0.0f, 1, 0, 0.2f, 3, pav)));
    // Type 0 keeps the opacity at 0.8, so only the jitter acts. It starts at o - d = 0.4 and adds
    // r times a span, which is cut so that the sum cannot pass 1.
    const double r = PreRandD(3), o = 0.8, d = 0.5 * o;
    EXPECT_NEAR(opacityTingleBlock(0.8f, 0.5f, 0, 10, 0.2f, 3, pav), o + r * (d + std::min(d, 1 - o)) - d, 1e-6);
    // The span formulas differ, but for these inputs both come to 0.6, so both forms give 0.8 +
    // 0.4466 x 0.6 - 0.4 = 0.668.
    EXPECT_NEAR(OpacityTingle(0.8f, 0.5f, 0, 10, 0.2f, 3, pav), o + r * std::min(o, 1 - d) - d, 1e-6);
}

TEST_F(BrushDynamicsTest, RadianCoversEveryDirectionAndRemembersPerForm)
{
    const struct {
        LPPosition to;
        double angle;
    } rows[] = {
        // Results lie in (-3 pi / 2, pi / 2].
        {{1, 1}, kPi / 4},       {{1, -1}, -kPi / 4},     {{-1, 0}, -kPi},
        {{-1, 1}, -5 * kPi / 4}, {{-1, -1}, -3 * kPi / 4}, {{0, 2}, kPi / 2},
        {{0, -2}, -kPi / 2},
    };
    // Directions to the left come out as atan(dy / dx) - pi: (-1, 1) gives -pi/4 - pi = -5 pi/4,
    // where atan2 would give 3 pi/4. Vertical directions have dx = 0 and give plus or minus pi/2.
    for (const auto &row : rows)
        EXPECT_NEAR(Radian({0, 0}, row.to), row.angle, 1e-6) << row.to.x << "," << row.to.y;
    // The two forms are left with opposite angles on purpose. If they shared one memory, the first
    // check below would see -pi/2, the angle computed last.
    EXPECT_NEAR(Radian({0, 0}, {0, 5}), kPi / 2, 1e-6);
    EXPECT_NEAR(radianBlock({0, 0}, {0, -5}), -kPi / 2, 1e-6);
    // No direction: each form gives the angle it computed last.
    EXPECT_NEAR(Radian({3, 3}, {3, 3}), kPi / 2, 1e-6);
    EXPECT_NEAR(radianBlock({3, 3}, {3, 3}), -kPi / 2, 1e-6);
}

TEST_F(BrushDynamicsTest, OutsideDebugModeTheRulesDrawFromDrand48)
{
    // SetUp has turned debug mode on; without this line the colour would come from the fixed table
    // and the seed would not matter.
    SetDebugModel(false);
    srand48(1234);
    const double r = drand48();
    // Seeding again replays the sequence, so the rule's first draw is the r just read. White over
    // black with tingle 1 makes each channel equal to that draw.
    srand48(1234);
    const RgbType c = colorTingleBlock(dabAt(0, 0), RgbTypeMake(1, 1, 1), RgbTypeMake(0, 0, 0), 1.0f, 0, kNoControl);
    EXPECT_NEAR(c.r, r, 1e-6);
    // The size rule always draws from drand48, in both forms.
    srand48(99);
    const double s = drand48();
    srand48(99);
    // The draw takes away up to half of the span from 10 down to 2, so the radius stays above 6
    // and at most 10.
    EXPECT_NEAR(radiusTingleBlock(10.0f, 2.0f, 0.5f), 10.0 - 8.0 * s * 0.5, 1e-5);
}

TEST_F(BrushDynamicsTest, HueTingleOnRedWrapsIntoTheUnitRange)
{
    srand48(7);
    for (int i = 0; i < 300; ++i) {
        // Only the hue has a tingle, so saturation and value must stay at 1. Red sits where the
        // hue circle closes, so a shift to one side leaves 0..1 unless it is wrapped.
        const RgbType c = hsvTingleBlock(RgbTypeMake(1, 0, 0), 1.0f, 0.0f, 0.0f);
        const HsvType hsv = Rgb_to_Hsv(c);
        EXPECT_NEAR(hsv.s, 1.0f, 1e-5f);
        EXPECT_NEAR(hsv.v, 1.0f, 1e-5f);
        EXPECT_GE(hsv.h, 0.0f);
        // The upper bound is included because pure red itself converts to hue 1.0, not 0.
        EXPECT_LE(hsv.h, 1.0f);
    }
}

// colorsys prints each grid value; ours must agree except where the
// conversion deviates on purpose (pure red's hue 1.0, sextant 0 taken as 0.01).
TEST(HsvConversion, AgreesWithPythonColorsys)
{
    // One Python run prints both directions of the conversion. Each row is a label, three inputs
    // and three results, seven fields in all.
    const char script[] = R"PY(
import colorsys
steps = [i / 8 for i in range(9)]
for r in steps:
    for g in steps:
        for b in steps:
            h, s, v = colorsys.rgb_to_hsv(r, g, b)
            print("rgb", r, g, b, h, s, v)
for h in [i / 24 for i in range(25)]:
    for s in steps:
        for v in steps:
            r, g, b = colorsys.hsv_to_rgb(h, s, v)
            print("hsv", h, s, v, r, g, b)
)PY";
    const quiblet::test::ToolResult result = quiblet::test::runPython(QString::fromLatin1(script));
    ASSERT_TRUE(result.ok()) << result.err.constData();
    int rows = 0;
    for (const QByteArray &line : result.out.split('\n')) {
        const QList<QByteArray> f = line.trimmed().split(' ');
        // The output ends with a newline, so the last piece of the split is empty and is skipped
        // here. Any other malformed row would be skipped as well, which the row count at the end
        // catches.
        if (f.size() != 7) continue;
        float v[6];
        for (int i = 0; i < 6; ++i) v[i] = f[i + 1].toFloat();
        ++rows;
        if (f[0] == "rgb") {
            const HsvType hsv = Rgb_to_Hsv(RgbTypeMake(v[0], v[1], v[2]));
            const float hueGap = std::fabs(hsv.h - v[3]);
            // Hue is a circle: 1.0 against 0.0 is a gap of 1, and 1 - 1 = 0 counts it as equal.
            // This lets pure red pass.
            EXPECT_LT(std::min(hueGap, 1.0f - hueGap), 1e-5f) << line.constData();
            EXPECT_GE(hsv.h, 0.0f);
            EXPECT_LE(hsv.h, 1.0f);
            EXPECT_NEAR(hsv.s, v[4], 1e-5f) << line.constData();
            EXPECT_NEAR(hsv.v, v[5], 1e-5f) << line.constData();
        } else {
            const RgbType rgb = Hsv_to_Rgb(HsvTypeMake(v[0], v[1], v[2]));
            float expected[3] = {v[3], v[4], v[5]};
            // At hue 0 the green channel is v x (1 - s x (1 - f)). With f = 0.01 in place of 0,
            // full saturation and value give 0.01 instead of 0. Hue 1.0 needs no such correction.
            if (v[0] == 0.0f) expected[1] = v[2] * (1.0f - 0.99f * v[1]); // sextant 0 read as 0.01
            EXPECT_NEAR(rgb.r, expected[0], 1e-5f) << line.constData();
            EXPECT_NEAR(rgb.g, expected[1], 1e-5f) << line.constData();
            EXPECT_NEAR(rgb.b, expected[2], 1e-5f) << line.constData();
        }
    }
    // 9 x 9 x 9 colours plus 25 hues with 9 x 9 saturations and values. Without this check a run
    // that printed nothing usable would pass with no comparison made.
    EXPECT_EQ(rows, 729 + 25 * 81);
    // Pure red has hue 1.0, a grey hue and saturation 0.
    EXPECT_FLOAT_EQ(Rgb_to_Hsv(RgbTypeMake(1, 0, 0)).h, 1.0f);
    const HsvType grey = Rgb_to_Hsv(RgbTypeMake(0.3f, 0.3f, 0.3f));
    EXPECT_EQ(grey.h, 0.0f);
    EXPECT_EQ(grey.s, 0.0f);
    EXPECT_FLOAT_EQ(grey.v, 0.3f);
}

} // namespace
