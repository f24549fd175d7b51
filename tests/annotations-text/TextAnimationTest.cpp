/*
 * Steps TextAnimation at chosen times and compares the returned box, opacity, matrix and character
 * positions with numbers worked out by hand. boxInput supplies a resting box in a lane, and
 * characterInput builds on it for the styles that move characters one by one. A step takes the
 * input and the step before it; an empty previous step stands for a fresh start, which keeps the
 * table rows independent of each other. The marquees, the jump's fall and the end of a fly-in
 * depend on that previous step, so those tests chain their calls in time order.
 */
#include "app/annotations/text/TextAnimation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// A box of 200 × 40 at (100, 50) in a lane 1000 wide.
TextAnimationInput boxInput(int style, double t, double d = 2)
{
    TextAnimationInput in;
    in.style = style;
    in.state = 2;
    in.t = t;
    in.d = d;
    in.rest = QRectF(100, 50, 200, 40);
    in.laneWidth = 1000;
    return in;
}

// Three characters 10 wide and 20 high in a box of 80 (twice 40).
TextAnimationInput characterInput(int style, double t, double d = 2)
{
    TextAnimationInput in = boxInput(style, t, d);
    in.boxHeight = 80;
    in.viewHeight = 80;
    in.characterX = {0, 10, 20};
    in.characterHeight = {20, 20, 20};
    return in;
}

// Compares the 2D part within 1e-4, because the expected matrices are written to six decimals. The
// translation is checked against 0 rather than against the expected matrix, so a matrix passed
// here must have none.
void expectTransform(const QTransform &actual, const QTransform &expected)
{
    EXPECT_NEAR(actual.m11(), expected.m11(), 1e-4);
    EXPECT_NEAR(actual.m12(), expected.m12(), 1e-4);
    EXPECT_NEAR(actual.m21(), expected.m21(), 1e-4);
    EXPECT_NEAR(actual.m22(), expected.m22(), 1e-4);
    EXPECT_NEAR(actual.dx(), 0, 1e-9);
    EXPECT_NEAR(actual.dy(), 0, 1e-9);
    EXPECT_TRUE(actual.isAffine());
}

// One row of a style's timeline. The fly-in test reads each field; the spin tests pass their style
// directly and leave style and x unread, so the 100 in their rows is just the resting position.
struct BoxCase {
    int style;
    double t;
    double d;
    double x;
    double opacity;
};

// At t 0 the box sits a full D from its rest: 100 - 300 = -200 for style 1, 100 + 900 = 1000 for
// style 2. At 0.16 it has covered 0.8 of D, giving -200 + 240 = 40 and 1000 - 720 = 280. In the
// last second the opacity is d - t, so 0.2 at 1.8 of 2. With d 0.8 there is no fade, and 0.7 still
// gives 1.
TEST(TextAnimation, FlyInsMoveTheBoxAndFadeAtTheEnd)
{
    // Style 1 covers D = x0 + w = 300; style 2 covers D = L - x0 = 900.
    const BoxCase cases[] = {
        {1, 0, 2, -200, 1},   {1, 0.16, 2, 40, 1}, {1, 0.4, 2, 100, 1},  {1, 0.5, 2, 100, 1},
        {1, 1, 2, 100, 1},    {1, 1.8, 2, 100, 0.2}, {1, 0.7, 0.8, 100, 1},
        {2, 0, 2, 1000, 1},   {2, 0.16, 2, 280, 1}, {2, 0.4, 2, 100, 1},  {2, 0.5, 2, 100, 1},
        {2, 1, 2, 100, 1},    {2, 1.8, 2, 100, 0.2}, {2, 2, 2, 100, 0},    {2, 0.7, 0.8, 100, 1},
    };
    for (const BoxCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " t " << c.t << " d " << c.d);
        const TextAnimationStep step = TextAnimation::step(boxInput(c.style, c.t, c.d), {});
        EXPECT_NEAR(step.box.x(), c.x, 1e-9);
        EXPECT_DOUBLE_EQ(step.box.y(), 50);
        EXPECT_DOUBLE_EQ(step.box.width(), 200);
        EXPECT_NEAR(step.opacity, c.opacity, 1e-9);
    }
}

TEST(TextAnimation, FlyInPastItsEndShowsTheEndStateWhateverTheFrameRate)
{
    // The last frame before the end, at any rate, still had some opacity;
    // past the end the text is faded out, where the last step left it.
    for (double last : {1.95, 1.99}) {
        const TextAnimationStep before = TextAnimation::step(boxInput(1, last), {});
        ASSERT_GT(before.opacity, 0);
        // The earlier step is handed over as the previous one. At t = d the opacity drops to 0,
        // for example from 0.05 after 1.95, while the box must stay exactly where that step left
        // it.
        const TextAnimationStep after = TextAnimation::step(boxInput(1, 2), before);
        EXPECT_EQ(after.opacity, 0);
        EXPECT_EQ(after.box, before.box);
    }
    // Too short to fade: it stays shown.
    EXPECT_EQ(TextAnimation::step(boxInput(1, 0.9, 0.8), {}).opacity, 1);
}

TEST(TextAnimation, SpinFrontTurnsAboutTheTiltedAxisWhileGrowing)
{
    // The scale is 0.2 + t until it reaches 1, and the turn runs at 450° a second: 90° at 0.2,
    // 180° at 0.4, 360° at 0.8. At t 0 the matrix is already set although the text is still
    // hidden.
    const TextAnimationStep start = TextAnimation::step(boxInput(5, 0), {});
    EXPECT_FALSE(start.visible);
    expectTransform(start.matrix, QTransform(0.2, 0, 0, 0.2, 0, 0));

    // 90° about (0.25, 1, 0)/|.|: the 2D part is n nᵀ, scaled by 0.4; the
    // y-flip negates the off-diagonal.
    const TextAnimationStep quarter = TextAnimation::step(boxInput(5, 0.2), {});
    EXPECT_TRUE(quarter.visible);
    // With n = (0.25, 1) / √1.0625, n nᵀ holds 0.058824, 0.235294 and 0.941176; times 0.4 these
    // are 0.023529, 0.094118 and 0.376471.
    expectTransform(quarter.matrix, QTransform(0.023529, -0.094118, -0.094118, 0.376471, 0, 0));

    // 180°: 2 n nᵀ - I, scaled by 0.6.
    expectTransform(TextAnimation::step(boxInput(5, 0.4), {}).matrix,
                    QTransform(-0.529412, -0.282353, -0.282353, 0.529412, 0, 0));
    // One full turn at full size.
    expectTransform(TextAnimation::step(boxInput(5, 0.8), {}).matrix, QTransform());

    // At 1.2 the text is still opaque although d - t is 0.8; at 1.5 the fade has begun and the
    // opacity equals d - t = 0.5. Past d it stays at 0 instead of going negative. With d 1.6 the
    // text does not fade, even 0.1 s before its end.
    const BoxCase fades[] = {{5, 1, 2, 100, 1},   {5, 1.2, 2, 100, 1}, {5, 1.5, 2, 100, 0.5},
                             {5, 2, 2, 100, 0},   {5, 2.5, 2, 100, 0}, {5, 1.5, 1.6, 100, 1}};
    for (const BoxCase &c : fades) {
        SCOPED_TRACE(testing::Message() << "t " << c.t << " d " << c.d);
        const TextAnimationStep step = TextAnimation::step(boxInput(5, c.t, c.d), {});
        EXPECT_NEAR(step.opacity, c.opacity, 1e-9);
        EXPECT_EQ(step.box, QRectF(100, 50, 200, 40)) << "the box stays at rest";
        expectTransform(step.matrix, QTransform());
    }
}

TEST(TextAnimation, SpinBackFadesInThenShrinksMirrored)
{
    // The opacity climbs as 0.2 + t, so 0.7 at 0.5 and 1 from 0.8 on. At 1.6 it is still 1,
    // because this style leaves by shrinking and not by fading; it is 0 once t reaches d.
    const BoxCase cases[] = {{6, 0, 2, 100, 0.2}, {6, 0.5, 2, 100, 0.7}, {6, 0.8, 2, 100, 1},
                             {6, 1, 2, 100, 1},   {6, 1.2, 2, 100, 1},   {6, 2, 2, 100, 0},
                             {6, 1.6, 2, 100, 1}};
    for (const BoxCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "t " << c.t << " d " << c.d);
        EXPECT_NEAR(TextAnimation::step(boxInput(6, c.t, c.d), {}).opacity, c.opacity, 1e-9);
    }
    // The spin-out has not begun at 1.2: the matrix is still the identity, not a scale of d - t =
    // 0.8.
    expectTransform(TextAnimation::step(boxInput(6, 1.2), {}).matrix, QTransform());
    // 720° is no turn: what is left is the mirrored scale r = d - t.
    expectTransform(TextAnimation::step(boxInput(6, 1.6), {}).matrix, QTransform(-0.4, 0, 0, 0.4, 0, 0));
    // Short: the spin-out starts right after the fade-in, at 360°.
    expectTransform(TextAnimation::step(boxInput(6, 0.8, 1), {}).matrix, QTransform(-0.2, 0, 0, 0.2, 0, 0));
}

TEST(TextAnimation, MarqueesRunPassAfterPassAndReturnOnePassPerStepWhenSeekedBack)
{
    // A pass is (1000 + 200) / 100 = 12 s.
    TextAnimationStep step = TextAnimation::step(boxInput(7, 0, 60), {});
    // The marquee starts wholly outside the lane, one box width left of 0, and moves at 100 a
    // second.
    EXPECT_DOUBLE_EQ(step.box.x(), -200);
    step = TextAnimation::step(boxInput(7, 1, 60), step);
    EXPECT_DOUBLE_EQ(step.box.x(), -100);
    for (double t = 2; t <= 36.5; t += 0.5)
        step = TextAnimation::step(boxInput(7, t, 60), step);
    // queetime is the time taken up by finished passes, carried from step to step. After three
    // passes of 12 s it is 36, and x = -200 + 100 · (36.5 - 36) = -150. The loop's steps of 0.5
    // are exact in binary, so t really reaches 36.5.
    EXPECT_DOUBLE_EQ(step.queetime, 36);
    EXPECT_DOUBLE_EQ(step.box.x(), -150);
    EXPECT_EQ(step.opacity, 1);

    // Seeking back to t 1 takes just one pass of 12 off queetime per step: 36 becomes 24, then 12,
    // then 0. The box is therefore at -2500, then -1300, and reaches -100 on the third step; a
    // fourth step changes nothing.
    const double back[] = {-200 + 100 * (1 - 24), -200 + 100 * (1 - 12), -100, -100};
    for (double x : back) {
        step = TextAnimation::step(boxInput(7, 1, 60), step);
        EXPECT_DOUBLE_EQ(step.box.x(), x);
    }
    EXPECT_DOUBLE_EQ(step.queetime, 0);

    TextAnimationStep right = TextAnimation::step(boxInput(8, 0, 60), {});
    EXPECT_DOUBLE_EQ(right.box.x(), 1000);
    // Style 8 runs the other way, x = 1000 - 100 · t. The instant t = 12 still belongs to the
    // first pass, so the box is at -200 and not back at 1000; at 12.5 the second pass is 0.5 s old
    // and x is 950.
    right = TextAnimation::step(boxInput(8, 12, 60), right);
    EXPECT_DOUBLE_EQ(right.box.x(), -200);
    right = TextAnimation::step(boxInput(8, 12.5, 60), right);
    EXPECT_DOUBLE_EQ(right.queetime, 12);
    EXPECT_DOUBLE_EQ(right.box.x(), 950);
}

TEST(TextAnimation, MarqueeSpeedIsTheOnScreenSpeed)
{
    // With 1 or 3 as the first argument the speed stays 100. With 2 it is corrected for scale: 100
    // · 1920 / 960 and 100 / 0.5 both give 200. When the third argument is 0 the fourth decides,
    // 100 / 0.25 = 400, and when both are 0 the result falls back to 100 instead of dividing by
    // zero.
    EXPECT_DOUBLE_EQ(TextAnimation::marqueeSpeed(1, 1920, 960, 0.5), 100);
    EXPECT_DOUBLE_EQ(TextAnimation::marqueeSpeed(3, 1920, 960, 0.5), 100);
    EXPECT_DOUBLE_EQ(TextAnimation::marqueeSpeed(2, 1920, 960, 0.5), 200);
    EXPECT_DOUBLE_EQ(TextAnimation::marqueeSpeed(2, 1920, 0, 0.25), 400);
    EXPECT_DOUBLE_EQ(TextAnimation::marqueeSpeed(2, 1920, 0, 0), 100);
}

// Expected y of the three characters, measured upwards, with one opacity that they share.
struct CharacterCase {
    double t;
    double y[3];
    double opacity;
    int visible; // characters that show in the doubled box
};

// Characters not faded out that reach into the doubled box (0..B, y up).
int visibleCount(const TextAnimationStep &step, const TextAnimationInput &in)
{
    int count = 0;
    for (size_t i = 0; i < step.characters.size(); ++i) {
        const TextCharacterState &c = step.characters[i];
        // The comparisons are strict, so a character that merely touches an edge does not count:
        // at y -20 with height 20 its top is at 0 and it is still hidden.
        if (c.opacity > 0 && c.y + in.characterHeight[i] > 0 && c.y < in.boxHeight)
            ++count;
    }
    return count;
}

TEST(TextAnimation, NoneStaysAtRestThroughoutAndPast)
{
    for (double t : {0.0, 0.16, 0.5, 1.0, 1.9, 2.0, 3.0}) {
        SCOPED_TRACE(testing::Message() << "t " << t);
        const TextAnimationInput in = characterInput(0, t);
        const TextAnimationStep step = TextAnimation::step(in, {});
        EXPECT_EQ(step.box, QRectF(100, 50, 200, 40));
        EXPECT_TRUE(step.visible);
        EXPECT_EQ(step.opacity, 1);
        EXPECT_TRUE(step.matrix.isIdentity());
        ASSERT_EQ(step.characters.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_DOUBLE_EQ(step.characters[i].x, 10.0 * double(i));
            // The resting line centres a character in the doubled box: 80 / 2 - 20 / 2 = 30.
            EXPECT_DOUBLE_EQ(step.characters[i].y, 30);
            EXPECT_EQ(step.characters[i].opacity, 1);
        }
        EXPECT_EQ(visibleCount(step, in), 3);
    }
}

TEST(TextAnimation, JumpRisesOneAfterAnotherThenFallsToItsLine)
{
    // B = 80, c = 30, entry until 1.8·3 / (120 - 40) + 0.3 = 0.3675.
    const CharacterCase cases[] = {
        {0, {-20, -25, -30}, 1, 0},
        // The first character's top has come up into the box, then the second's.
        {0.01, {-16.333333, -21.333333, -26.333333}, 1, 1},
        {0.02, {-12.666667, -17.666667, -22.666667}, 1, 2},
        {0.1, {16.666667, 11.666667, 6.666667}, 1, 3},
        {0.2, {53.333333, 48.333333, 43.333333}, 1, 3},
        {0.5, {30, 30, 30}, 1, 3},
        {1, {30, 30, 30}, 1, 3},
        {1.5, {30, 30, 30}, 0.5, 3},
        {2, {30, 30, 30}, 0, 0},
    };
    // While rising, y = -20 - 5 · i + t · 110 / 0.3, so at 0.1 the first character is at -20 +
    // 36.67 = 16.67. In the last row the characters are on their line inside the box, but opacity
    // 0 makes the visible count 0.
    for (const CharacterCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "t " << c.t);
        const TextAnimationInput in = characterInput(3, c.t);
        const TextAnimationStep step = TextAnimation::step(in, {});
        EXPECT_EQ(visibleCount(step, in), c.visible);
        ASSERT_EQ(step.characters.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(step.characters[size_t(i)].y, c.y[i], 1e-5);
            EXPECT_DOUBLE_EQ(step.characters[size_t(i)].x, 10.0 * i);
            EXPECT_NEAR(step.characters[size_t(i)].opacity, c.opacity, 1e-9);
        }
    }
    // Over the top, each falls back from where it was, never below its line.
    const TextAnimationStep high = TextAnimation::step(characterInput(3, 0.2), {});
    // Rising on, the characters would be at 71.67, 66.67 and 61.67 by 0.25. The way down takes
    // these from 1.5 · 80 = 120, which gives 48.33, 53.33 and 58.33. The previous step is needed
    // here: without it the same time puts them straight on the line.
    const TextAnimationStep falling = TextAnimation::step(characterInput(3, 0.25), high);
    const double fell[] = {48.333333, 53.333333, 58.333333};
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(falling.characters[i].y, fell[i], 1e-5);
    // New characters start at y 0, below the line: straight to it.
    const TextAnimationStep fresh = TextAnimation::step(characterInput(3, 0.25), {});
    for (size_t i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(fresh.characters[i].y, 30);
}

TEST(TextAnimation, JumpEntryIncludesItsLastInstant)
{
    // T_in + 0.3 with B = V = 80 and three characters. A short annotation
    // (d 0.8) tells the phases apart: the entry keeps opacity 1, the rest
    // after it fades with d - t.
    const double entry = 1.8 * 3 / (1.5 * 80 - 0.5 * 80) + 0.3;
    // The entry ends at 0.3675, when 0.4325 s of the 0.8 remain. A wrong phase at that instant
    // would therefore show as opacity 0.4325 instead of 1.
    const TextAnimationStep high = TextAnimation::step(characterInput(3, 0.2, 0.8), {});
    struct Row {
        const char *name;
        double t;
        const TextAnimationStep *previous;
        double opacity;
    };
    // The rows keep pointers to the previous steps, so these must be named objects that outlive
    // the loop.
    const TextAnimationStep none;
    const Row rows[] = {
        {"at the end of the entry", entry, &none, 1},
        {"at the end of the entry, falling", entry, &high, 1},
        {"just after", entry + 0.01, &high, 0.8 - entry - 0.01},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const TextAnimationStep step = TextAnimation::step(characterInput(3, row.t, 0.8), *row.previous);
        ASSERT_EQ(step.characters.size(), 3u);
        for (const TextCharacterState &c : step.characters) {
            EXPECT_DOUBLE_EQ(c.y, 30);
            EXPECT_NEAR(c.opacity, row.opacity, 1e-9);
        }
    }
}

TEST(TextAnimation, FadeShowsThenSendsTheLastCharacterOutFirst)
{
    // E = 2 - 0.3 - 5.4 / (120 - 10).
    const double e = 1.7 - 5.4 / 110;
    // At t = e the characters still rest. With s = t - e, each is then at 35 + 5 · i + 500 · s on
    // the way up and at 120 minus that on the way down. At s 0.1 the first is at 120 - 85 = 35 and
    // the last at 120 - 95 = 25. The opacity is t up to 1 and stays 1 during the exit, since the
    // characters leave by falling.
    const CharacterCase cases[] = {
        {0, {30, 30, 30}, 0, 0},
        {0.5, {30, 30, 30}, 0.5, 3},
        {1, {30, 30, 30}, 1, 3},
        {e, {30, 30, 30}, 1, 3},
        {e + 0.01, {40, 45, 50}, 1, 3},
        {e + 0.1, {35, 30, 25}, 1, 3},
        // Falling out of the bottom, the last character first.
        {e + 0.205, {-17.5, -22.5, -27.5}, 1, 1},
        {e + 0.3, {-65, -70, -75}, 1, 0},
    };
    for (const CharacterCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "t " << c.t);
        const TextAnimationInput in = characterInput(4, c.t);
        const TextAnimationStep step = TextAnimation::step(in, {});
        EXPECT_EQ(visibleCount(step, in), c.visible);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(step.characters[i].y, c.y[i], 1e-5);
            EXPECT_NEAR(step.characters[i].opacity, c.opacity, 1e-9);
        }
    }
}

TEST(TextAnimation, DivisionsByNothingAndNotANumberStayAtRest)
{
    // 1.5·B - 0.5·h ≤ 0: the term is 0, so the fall starts at d - 0.3.
    TextAnimationInput in = characterInput(4, 1.69);
    // 1.5 · 4 - 0.5 · 20 = -4. At 1.69, just before 1.7, the character still rests on its line, 2
    // - 10 = -8.
    in.boxHeight = 4;
    in.characterHeight = {20, 20, 20};
    EXPECT_NEAR(TextAnimation::step(in, {}).characters[0].opacity, 1, 1e-9);
    EXPECT_DOUBLE_EQ(TextAnimation::step(in, {}).characters[0].y, 2 - 10);

    // One character: h* = 0.
    TextAnimationInput one = characterInput(4, 0.5);
    // Both vectors are cut together, because one index addresses a character's x and its height.
    one.characterX = {0};
    one.characterHeight = {20};
    EXPECT_NEAR(TextAnimation::step(one, {}).characters[0].opacity, 0.5, 1e-9);

    TextAnimationInput lane = boxInput(7, 3);
    // A pass lasts (lane + box width) / speed, which has no finite value at speed 0; the position
    // must stay finite all the same.
    lane.speed = 0;
    EXPECT_TRUE(std::isfinite(TextAnimation::step(lane, {}).box.x()));

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Comparisons with NaN are false, so a time check alone could land in any phase. The text must
    // appear as if not animated, also for 9, a style that the other tests do not use.
    for (int style = 0; style <= 9; ++style) {
        SCOPED_TRACE(style);
        const TextAnimationStep step = TextAnimation::step(characterInput(style, nan), {});
        EXPECT_EQ(step.box, QRectF(100, 50, 200, 40));
        EXPECT_EQ(step.opacity, 1);
        EXPECT_TRUE(step.matrix.isIdentity());
    }
}

} // namespace
