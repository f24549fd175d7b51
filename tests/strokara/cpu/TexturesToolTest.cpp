// Procedural brush tips: disc, ring and rounded rectangle, checked on
// pixels worked out by hand from the tip formulas.

#include "strokara/gl/TexturesTool.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using strokara::TexturesTool;

int alphaAt(const QImage &tip, int x, int y) { return qAlpha(tip.pixel(x, y)); }

QImage tip(int type, float hardness, float control, int size)
{
    TexturesTool tool;
    tool.setTextureType(type);
    tool.setHardness(hardness);
    tool.setTextureControlValue(control);
    return tool.textureImageWithSize(size);
}

TEST(TexturesTool, TipsAreAtLeastThreePixelsAndBlackWithCoverageInAlpha)
{
    const QImage small = tip(1, 0.5f, 0, 1);
    EXPECT_EQ(small.size(), QSize(3, 3));
    EXPECT_EQ(small.format(), QImage::Format_RGBA8888_Premultiplied);
    const QImage disc = tip(1, 0.3f, 0, 24);
    ASSERT_EQ(disc.size(), QSize(24, 24));
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) EXPECT_EQ(disc.pixel(x, y) & 0x00ffffffu, 0u) << x << "," << y;

    TexturesTool tool;
    tool.setTextureType(2);
    EXPECT_EQ(tool.textureDataWithSize(0).size(), size_t(3 * 3 * 4));
    EXPECT_EQ(tool.textureDataWithSize(10).size(), size_t(10 * 10 * 4));
}

TEST(TexturesTool, HardDiscIsOpaqueWithin15Point2PixelsOfItsCentre)
{
    const QImage disc = tip(1, 1.0f, 0, 32);
    // The computed quadrant (columns and rows 0-16) holds the formula's own
    // values; the rest are its mirror images.
    for (int y = 0; y <= 16; ++y) {
        for (int x = 0; x <= 16; ++x) {
            const float d = std::sqrt(float((x - 16) * (x - 16) + (y - 16) * (y - 16)));
            if (d <= 15.2f) {
                EXPECT_EQ(alphaAt(disc, x, y), 255) << x << "," << y;
            }
            if (d >= 16.0f) {
                EXPECT_EQ(alphaAt(disc, x, y), 0) << x << "," << y;
            }
        }
    }
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 15; ++x) EXPECT_EQ(alphaAt(disc, x, y), alphaAt(disc, 31 - x, y)) << x << "," << y;
}

TEST(TexturesTool, SoftDiscFollowsTheSquaredRamp)
{
    // Hardness 0: rIn 0, ramp = c = 16, alpha = (1 - d/16)^2 x 255 truncated.
    const QImage disc = tip(1, 0.0f, 0, 32);
    EXPECT_EQ(alphaAt(disc, 16, 16), 255);
    EXPECT_EQ(alphaAt(disc, 8, 16), 63);  // d 8: 0.25 x 255 = 63.75
    EXPECT_EQ(alphaAt(disc, 12, 16), 143); // d 4: 0.5625 x 255 = 143.4
    EXPECT_EQ(alphaAt(disc, 16, 0), 0);
    EXPECT_EQ(alphaAt(disc, 0, 0), 0);
}

TEST(TexturesTool, RingHasItsPeakOnTheCentreLineAndAtLeastTwoPixelsWidth)
{
    // Hardness 0, width max(2, 1) = 2: centre line 15, soft 1, inner 0, gain 76.5.
    const QImage ring = tip(2, 0.0f, 1.0f, 32);
    EXPECT_EQ(alphaAt(ring, 16, 1), 76);
    EXPECT_EQ(alphaAt(ring, 16, 0), 0);
    EXPECT_EQ(alphaAt(ring, 16, 16), 0);
    EXPECT_EQ(ring, tip(2, 0.0f, 2.0f, 32));

    // Hardness 1 and width 6: centre line 13, soft 0.45, inner 2.55, gain 255.
    const QImage hard = tip(2, 1.0f, 6.0f, 32);
    EXPECT_EQ(alphaAt(hard, 16, 3), 255); // on the line
    EXPECT_EQ(alphaAt(hard, 16, 1), 255); // 2 px off, inside the inner band
    EXPECT_EQ(alphaAt(hard, 16, 9), 0);   // 6 px off
}

TEST(TexturesTool, RoundedRectangleAspectFollowsTheControlValue)
{
    const QImage tall = tip(3, 1.0f, 0.5f, 33);
    const QImage wide = tip(3, 1.0f, 2.0f, 33);
    int tallWidth = 0, tallHeight = 0;
    for (int i = 0; i < 33; ++i) {
        tallWidth += alphaAt(tall, i, 16) > 127;
        tallHeight += alphaAt(tall, 16, i) > 127;
    }
    // Half extents 8 and 16 with 0.4 px of softness: 15 by 31 opaque pixels.
    EXPECT_EQ(tallWidth, 15);
    EXPECT_EQ(tallHeight, 31);
    for (int y = 0; y < 33; ++y)
        for (int x = 0; x < 33; ++x) EXPECT_EQ(alphaAt(tall, x, y), alphaAt(wide, y, x)) << x << "," << y;

    const QImage square = tip(3, 1.0f, 1.0f, 33);
    EXPECT_EQ(alphaAt(square, 16, 16), 255);
    EXPECT_EQ(alphaAt(square, 0, 16), 0); // 16 px out, on the outer edge
    EXPECT_EQ(alphaAt(square, 1, 1), 255);
}

TEST(TexturesTool, UnknownTypesAreTransparentAndTypeZeroIsThePicture)
{
    const QImage none = tip(5, 1.0f, 1.0f, 16);
    ASSERT_EQ(none.size(), QSize(16, 16));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) EXPECT_EQ(none.pixel(x, y), 0u);

    TexturesTool tool;
    QImage picture(7, 5, QImage::Format_RGBA8888_Premultiplied);
    picture.fill(Qt::red);
    tool.setImage(picture);
    tool.setTextureType(0);
    EXPECT_EQ(tool.textureImageWithSize(32), picture);
}

TEST(TexturesTool, DistanceAndAlphaHelpers)
{
    EXPECT_FLOAT_EQ(TexturesTool::distanceOfPoint(QPointF(1, 2), QPointF(4, 6)), 5.0f);
    struct Row {
        float value, ref, alpha;
    };
    for (const Row &row : {Row{0, 4, 1}, Row{1, 4, 0.75f}, Row{4, 4, 0}, Row{9, 4, 0}, Row{-3, 4, 1}})
        EXPECT_FLOAT_EQ(TexturesTool::alphaOfValue(row.value, row.ref), row.alpha) << row.value;
}

} // namespace
