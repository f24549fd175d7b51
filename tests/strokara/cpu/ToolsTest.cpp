// Canvas helpers: time-stamp names, random integers, byte-wise comparison,
// texture sizes, turned bounds and directions.

#include "strokara/canvas/Tools.h"

#include <QtCore/QDateTime>

#include <cmath>

#include <gtest/gtest.h>

using strokara::Tools;

namespace {

// Checks the canvas helper functions one by one against tables of inputs and expected results.
// They take plain values and can be tested in isolation, apart from two that remember something:
// the name generator must not repeat its last name, and the long double direction keeps its last
// result for a later query.
constexpr double kPi = 3.14159265358979323846;

TEST(Tools, DateStringsAreDistinctIncreasingTimeStamps)
{
    // Back-to-back calls mostly fall into one millisecond: each must wait for
    // a new name.
    QString previous = Tools::dateString();
    for (int i = 0; i < 5; ++i) {
        const QString name = Tools::dateString();
        ASSERT_EQ(name.size(), 17);
        EXPECT_TRUE(QDateTime::fromString(name, QStringLiteral("yyyyMMddHHmmsszzz")).isValid()) << qPrintable(name);
        // The 17 digits fit into 64 bits, so later names can be compared as numbers.
        EXPECT_GT(name.toLongLong(), previous.toLongLong());
        previous = name;
    }
}

TEST(Tools, RandomValuesStayInTheirSpan)
{
    EXPECT_EQ(Tools::randValueBegin(5, 5), 5);
    for (int i = 0; i < 500; ++i) {
        // The span is the absolute difference of the arguments, counted upwards from the first: 8
        // and 2 give 8 to 13, never 2.
        const int32_t v = Tools::randValueBegin(8, 2);
        ASSERT_GE(v, 8);
        ASSERT_LE(v, 13);
        const int32_t w = Tools::randValueBegin(-3, 3);
        ASSERT_GE(w, -3);
        ASSERT_LE(w, 2);
        ASSERT_GE(Tools::randInteger(), 0);
    }
}

TEST(Tools, StringsCompareByTheirUtf8Bytes)
{
    EXPECT_EQ(Tools::string(QStringLiteral("abc"), QStringLiteral("abc")), 0);
    EXPECT_LT(Tools::string(QStringLiteral("ab"), QStringLiteral("abc")), 0);
    EXPECT_GT(Tools::string(QStringLiteral("b"), QStringLiteral("abc")), 0);
    EXPECT_GT(Tools::string(QStringLiteral("é"), QStringLiteral("z")), 0);
    // U+FF5E sorts after U+1F600 in UTF-16 code units but before it in UTF-8.
    EXPECT_LT(Tools::string(QString(QChar(0xFF5E)), QString::fromUcs4(U"\U0001F600")), 0);
}

TEST(Tools, ExponentialWithInterGivesThePowerOfTwoAbove)
{
    const struct {
        uint32_t n;
        int64_t expected;
    } rows[] = {{0, 1}, {1, 1}, {2, 2}, {3, 4}, {1024, 1024}, {1025, 2048}, {1920, 2048},
                {0xFFFFF, 0x100000}, {(1u << 20) + 3, 4}};
    // Only the low 20 bits of n count, so 2^20 + 3 gives the same 4 as 3 does.
    for (const auto &row : rows) EXPECT_EQ(strokara::ExponentialWithInter(row.n), row.expected) << row.n;
}

TEST(Tools, RotatedSizesAndRectangles)
{
    const struct {
        double angle, width, height;
    } rows[] = {{0, 10, 4}, {kPi / 2, 4, 10}, {kPi, 10, 4}, {kPi / 4, 14 / std::sqrt(2.0), 14 / std::sqrt(2.0)}};
    for (const auto &row : rows) {
        // Gives the bounds of the turned rectangle: at 45 degrees both sides are (10 + 4) /
        // sqrt(2), about 9.9.
        const QSizeF size = strokara::CGSizeApplyRotation(QSizeF(10, 4), float(row.angle));
        EXPECT_NEAR(size.width(), row.width, 1e-5) << row.angle;
        EXPECT_NEAR(size.height(), row.height, 1e-5) << row.angle;
    }
    EXPECT_EQ(strokara::RectWithSize(30, 20), QRectF(0, 0, 30, 20));
}

TEST(Tools, DirectionsBetweenPoints)
{
    EXPECT_NEAR(strokara::RadianF(QPointF(0, 0), QPointF(2, 2)), kPi / 4, 1e-6);
    // Straight left gives -pi rather than +pi, and equal points give 0.
    EXPECT_NEAR(strokara::RadianF(QPointF(0, 0), QPointF(-2, 0)), -kPi, 1e-6);
    EXPECT_NEAR(strokara::RadianF(QPointF(1, 1), QPointF(1, 5)), kPi / 2, 1e-6);
    EXPECT_EQ(strokara::RadianF(QPointF(1, 1), QPointF(1, 1)), 0.0f);
    const long double angle = strokara::RadianLD(QPointF(0, 0), QPointF(-1, -1));
    EXPECT_NEAR(double(angle), -3 * kPi / 4, 1e-12);
    // Must directly follow the call whose result it reads.
    EXPECT_EQ(strokara::lastRadianLD(), angle);
}

} // namespace
