/*
 * Checks the brace text for points, sizes and rectangles in both directions: exact output, lenient
 * parsing, and values that must survive writing and reading.
 */
#include "platform/foundation/GeometryText.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(GeometryText, WritesThePlatformForms)
{
    EXPECT_EQ(stringFromSize(QSizeF(1920, 1080)), QStringLiteral("{1920, 1080}"));
    EXPECT_EQ(stringFromPoint(QPointF(-0.5, 12.25)), QStringLiteral("{-0.5, 12.25}"));
    EXPECT_EQ(stringFromRect(QRectF(0, 0.1, 1, 0.8)), QStringLiteral("{{0, 0.1}, {1, 0.8}}"));
    // Negative zero loses its sign; plain formatting would give "-0".
    EXPECT_EQ(stringFromNumber(-0.0), QStringLiteral("0"));
}

TEST(GeometryText, ParsesLenientlyWithZeroForWhatIsMissing)
{
    struct Row {
        const char *text;
        double a, b, c, d;
    };
    const Row rows[] = {
        {"{{1, 2}, {3, 4}}", 1, 2, 3, 4},
        {"{{1,2},{3,4}}", 1, 2, 3, 4},
        {"  { { -1.5 , 2e2 } , { .5 , 4 } }  ", -1.5, 200, 0.5, 4},
        {"{{1, 2}, {3}}", 1, 2, 3, 0},
        {"{1920, 1080}", 1920, 1080, 0, 0},
        {"{7}", 7, 0, 0, 0},
        {"", 0, 0, 0, 0},
        {"garbage", 0, 0, 0, 0},
        {"{nan, inf}", 0, 0, 0, 0},
        {"{+3, -4}", 3, -4, 0, 0},
    };
    // Each text goes through all three parsers. Points and sizes take the first two numbers even
    // of a rectangle, so "{{1, 2}, {3}}" gives the rectangle 1, 2, 3, 0 and the size 1, 2.
    for (const Row &row : rows) {
        const QString text = QString::fromLatin1(row.text);
        const QRectF rect = rectFromString(text);
        EXPECT_EQ(rect.x(), row.a) << row.text;
        EXPECT_EQ(rect.y(), row.b) << row.text;
        EXPECT_EQ(rect.width(), row.c) << row.text;
        EXPECT_EQ(rect.height(), row.d) << row.text;
        EXPECT_EQ(sizeFromString(text), QSizeF(row.a, row.b)) << row.text;
        EXPECT_EQ(pointFromString(text), QPointF(row.a, row.b)) << row.text;
    }
}

TEST(GeometryText, NumbersReadBackExactly)
{
    // One third has no finite decimal form, so the text must carry enough digits. Negating y
    // covers both signs.
    for (double v : {0.1, 1.0 / 3.0, 1e-7, 123456789.123, -2.5e10}) {
        EXPECT_EQ(pointFromString(stringFromPoint(QPointF(v, -v))), QPointF(v, -v));
    }
}
