// The inspector's arithmetic: value texts, the anchor mark and picker, and
// the proportions a track clip keeps.

#include "app/timeline/inspector/InspectorValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace inspector;

// Rounding takes halves away from zero, so -12.5 gives -13, while truncating drops the fraction
// towards zero, so -3.7 gives -3. Infinity and NaN become 0.
TEST(InspectorArithmetic, TextsRoundOrTruncateAndNeverShowNonFiniteValues)
{
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(roundedText(12.6), "13");
    EXPECT_EQ(roundedText(-12.5), "-13");
    EXPECT_EQ(truncatedText(10.9), "10");
    EXPECT_EQ(truncatedText(-3.7), "-3");
    EXPECT_EQ(roundedText(inf), "0");
    EXPECT_EQ(truncatedText(std::nan("")), "0");

    // The slider label truncates first and adds a plus only to a positive whole part: 12.9 gives
    // +12, but 0.7 gives a plain 0.
    const std::pair<float, const char *> colours[] = {
        {0.7f, "0"}, {1.0f, "+1"}, {-3.2f, "-3"}, {0.5f, "0"}, {-1.5f, "-1"}, {12.9f, "+12"}, {-0.5f, "0"}};
    for (const auto &[value, text] : colours) EXPECT_EQ(properitesValue(value), QString::fromLatin1(text)) << value;
}

TEST(InspectorArithmetic, AnchorMarkAndPickerTargetsAcrossTheBox)
{
    // The mark runs from 0 to 28 on both axes: 200 of 400 is half, so 14.
    EXPECT_EQ(anchorMarkPoint({200, 150}, {400, 300}), QPointF(14, 14));
    EXPECT_EQ(anchorMarkPoint({400, 0}, {400, 300}), QPointF(28, 0));
    // A box of no size puts the mark at 0 on that axis instead of dividing.
    EXPECT_EQ(anchorMarkPoint({50, 60}, {0, 300}), QPointF(0, 5.6));
    EXPECT_EQ(anchorMarkPoint({50, 60}, {0, 0}), QPointF(0, 0));

    const QSizeF box(400, 300);
    // Indexes run row by row over a 3 × 3 grid: 6 is row 2, column 0, hence (0, 300). Indexes
    // outside 0 to 8 fall back to the origin.
    const std::pair<int, QPointF> targets[] = {
        {0, {0, 0}}, {1, {200, 0}}, {2, {400, 0}}, {4, {200, 150}}, {6, {0, 300}}, {8, {400, 300}},
        {9, {0, 0}}, {-1, {0, 0}}};
    for (const auto &[index, anchor] : targets) EXPECT_EQ(anchorForIndex(index, box), anchor) << index;
}

TEST(InspectorArithmetic, ATrackClipKeepsItsProportionsUnlessItHasNoSize)
{
    // 960 × 1080 / 1920 = 540.
    EXPECT_EQ(proportionalSide(960, 1920, 1080), 540);
    EXPECT_EQ(proportionalSide(1000, 1920, 1080), 562); // 562.5 truncated
    // With an old side of 0 there is no ratio, so the other side comes back unchanged.
    EXPECT_EQ(proportionalSide(500, 0, 1080), 1080);
    EXPECT_EQ(proportionalSide(0, 0, 1080), 1080);
}
