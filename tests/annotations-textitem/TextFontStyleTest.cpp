/*
 * Checks how font weights on a scale of 0 to 15 become Qt weights, and which record the bold and
 * italic buttons stand for. The records are followed through to a real QFont, so a wrong trait
 * shows up as a wrong font.
 */
#include "app/annotations/textitem/TextFontStyle.h"

#include <gtest/gtest.h>

namespace {

TEST(TextFontStyle, OneMapFromTheFontManagersWeightsToQts)
{
    // Values outside the scale take the nearest end: -3 maps like 0, and 40 like 15.
    const std::pair<int, QFont::Weight> rows[] = {
        {-3, QFont::Thin},   {0, QFont::Thin},      {2, QFont::ExtraLight}, {5, QFont::Normal},
        {8, QFont::Medium},  {10, QFont::DemiBold}, {15, QFont::Black},     {40, QFont::Black},
    };
    for (const auto &[weight, qt] : rows)
        EXPECT_EQ(TextFontStyle::qtWeight(weight), qt) << weight;
    // Heavier rows never map lighter.
    for (int weight = 1; weight <= 15; ++weight)
        EXPECT_GE(TextFontStyle::qtWeight(weight), TextFontStyle::qtWeight(weight - 1)) << weight;
}

TEST(TextFontStyle, TheTableAndTheButtonsRecords)
{
    const auto &table = TextFontStyle::table();
    EXPECT_EQ(table.front().name, QStringLiteral("Regular"));
    // Two rows share "Italic"; both heavy rows carry 40.
    EXPECT_EQ(table[3].name, table[9].name);
    EXPECT_EQ(table[7].weight, 40);
    EXPECT_EQ(table[11].weight, 40);

    struct Row {
        bool bold;
        bool italic;
        const char *name;
        int trait;
        int weight;
    };
    // Italic is trait 1 and bold 2, so both together are 3. The bold rows have weight 0, which
    // alone would map to Thin, so the font's boldness cannot come from the weight.
    for (const Row &row : {Row{false, false, "Regular", 0, 5}, Row{true, false, "Bold", 2, 0},
                           Row{false, true, "Italic", 1, 0}, Row{true, true, "Bold Italic", 3, 0}}) {
        const TextFontStyle style = TextFontStyle::ofButtons(row.bold, row.italic);
        EXPECT_EQ(style.name, QString::fromUtf8(row.name));
        EXPECT_EQ(style.trait, row.trait);
        EXPECT_EQ(style.weight, row.weight);
        const QFont font = style.font(QStringLiteral("Helvetica"), 30);
        EXPECT_EQ(font.bold(), row.bold);
        EXPECT_EQ(font.italic(), row.italic);
        EXPECT_EQ(font.pointSizeF(), 30);
    }
}

} // namespace
