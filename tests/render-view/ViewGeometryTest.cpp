// The output view's geometry: rotation modes, the fitted quad of the fill
// modes, with and without the owner's source size, and the pixels a placed
// frame covers.

#include "app/render/gpu/PixovaViewGeometry.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace {

using Quad = PixovaViewGeometry::Quad;

// A Quad is four pairs in the corner order lower left, lower right, upper left, upper right.
// Texture and vertex quads share that order, so their pairs match by position.
TEST(ViewGeometry, RotationTableAndWhichModesKeepTheSize)
{
    // Mode 0 puts texture row 0 (a picture's top row) at the top: the upper
    // corners (-1, 1) and (1, 1) take v = 0.
    const auto none = PixovaViewGeometry::textureCoordinatesForRotation(0);
    ASSERT_TRUE(none);
    EXPECT_EQ(*none, (Quad{0, 1, 1, 1, 0, 0, 1, 0}));
    // Mode 7 is a half turn of mode 0, with u and v replaced by 1 - u and 1 - v: the lower left
    // pair (0, 1) becomes (1, 0).
    EXPECT_EQ(*PixovaViewGeometry::textureCoordinatesForRotation(7), (Quad{1, 0, 0, 0, 1, 1, 0, 1}));
    EXPECT_EQ(*PixovaViewGeometry::textureCoordinatesForRotation(2),
              *PixovaViewGeometry::textureCoordinatesForRotation(6));
    EXPECT_FALSE(PixovaViewGeometry::textureCoordinatesForRotation(8));
    EXPECT_FALSE(PixovaViewGeometry::textureCoordinatesForRotation(-1));

    // rotateImage is 0 for modes 1, 2, 5 and 6. It can't stand in for rotatedSize: mode 6 has 0
    // here, yet leaves 400 x 100 unexchanged below.
    const int rotateImage[8] = {1, 0, 0, 1, 1, 0, 0, 1};
    for (int mode = 0; mode < 8; ++mode) EXPECT_EQ(PixovaViewGeometry::rotateImage(mode), rotateImage[mode]) << mode;
    EXPECT_EQ(PixovaViewGeometry::rotatedSize({400, 100}, 1), QSizeF(100, 400));
    EXPECT_EQ(PixovaViewGeometry::rotatedSize({400, 100}, 5), QSizeF(100, 400));
    EXPECT_EQ(PixovaViewGeometry::rotatedSize({400, 100}, 6), QSizeF(400, 100));
}

TEST(ViewGeometry, FillModes)
{
    // An empty source means the owner gave no size. scal is half the quad's width and height in
    // clip space, so 1 spans the view on that axis and 2 runs past it.
    struct Case {
        const char *what;
        QSizeF view;
        QSizeF input;
        QSizeF source;
        int fillMode;
        QSizeF scal;
    };
    // Fit takes the smaller scale: 400 x 100 in 1000 x 1000 gives min(2.5, 10), so 1000 x 250 and
    // {1, 0.25}; the 640 x 480 frames would have given {1, 0.75}. Fill takes the larger: 300 x 300
    // in 1000 x 500 grows to 1000 x 1000, twice the view's height.
    const Case cases[] = {
        {"the source size rules the fit, whatever the frames' size", {1000, 1000}, {640, 480}, {400, 100}, 1,
         {1, 0.25}},
        {"fit without a source size", {1000, 1000}, {400, 100}, {}, 1, {1, 0.25}},
        {"a source side below 1 leaves the frames' size in force", {1000, 1000}, {100, 400}, {400, 0.5}, 1,
         {0.25, 1}},
        {"fill cuts a square frame at top and bottom of a wide view", {1000, 500}, {300, 300}, {}, 2, {1, 2}},
        {"stretch", {1000, 500}, {300, 300}, {}, 0, {1, 1}},
    };
    for (const Case &row : cases) {
        const Quad quad = PixovaViewGeometry::imageVertices(row.view, row.input, row.source, row.fillMode, {});
        const QSizeF scal = PixovaViewGeometry::scal(quad);
        EXPECT_FLOAT_EQ(scal.width(), row.scal.width()) << row.what;
        EXPECT_FLOAT_EQ(scal.height(), row.scal.height()) << row.what;
        EXPECT_EQ(quad[0], -quad[2]) << row.what;
        EXPECT_EQ(quad[1], -quad[5]) << row.what;
    }
}

TEST(ViewGeometry, NoFrameSizeYetKeepsTheQuad)
{
    const Quad previous{-0.5f, -1, 0.5f, -1, -0.5f, 1, 0.5f, 1};
    // The frames' width of 0 decides here. The source size alone would fit to {1, 0.25}, but
    // without a frame size the previous quad comes back unchanged.
    EXPECT_EQ(PixovaViewGeometry::imageVertices({1000, 1000}, {0, 480}, {400, 100}, 1, previous), previous);
    EXPECT_EQ(PixovaViewGeometry::imageVertices({1000, 1000}, {}, {}, 1, Quad{}), Quad{});
}

} // namespace

TEST(ViewGeometry, FramePixelsFollowTheShadersPlacement)
{
    // A 100 x 50 view; rectangles in GL window coordinates (from the
    // bottom left), a pixel wider each way, cut to the view.
    struct Case {
        const char *what;
        QSizeF scal;
        QPointF zoom;
        QPointF center;
        // 0 exchanges the two parts of scal before they are applied to the view: {0.4, 0.8} then
        // covers 80 x 20 pixels in place of 40 x 40.
        int rotateImage;
        std::optional<QRect> pixels;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The rows follow left = center.x * 100 and bottom = -center.y * 50. "Half size, moved" starts
    // at (20, 5) and measures 50 x 25; a pixel more on each side makes (19, 4, 52, 27). A frame
    // beyond the view gives an empty rectangle, a NaN gives none.
    const Case cases[] = {
        {"the whole view", {1, 1}, {1, 1}, {0, 0}, 1, QRect(0, 0, 100, 50)},
        {"half size, moved", {1, 1}, {0.5, 0.5}, {0.2, -0.1}, 1, QRect(19, 4, 52, 27)},
        {"width and height kept", {0.4, 0.8}, {1, 1}, {0, 0}, 1, QRect(0, 0, 41, 41)},
        {"width and height exchanged", {0.4, 0.8}, {1, 1}, {0, 0}, 0, QRect(0, 0, 81, 21)},
        {"zoomed past the view", {1, 1}, {3, 3}, {-1, 1}, 1, QRect(0, 0, 100, 50)},
        {"right of the view", {1, 1}, {1, 1}, {2, 0}, 1, QRect(100, 0, 0, 50)},
        {"no number", {1, 1}, {1, 1}, {nan, 0}, 1, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PixovaViewGeometry::framePixels(QSize(100, 50), c.scal, c.zoom, c.center, c.rotateImage), c.pixels);
    }
}

TEST(ViewGeometry, FrameRectIsTheExactPlaceAndInsideMeansNothingCut)
{
    // A 100 x 50 view; frame rectangles in GL window coordinates, exact.
    struct Case {
        const char *what;
        QPointF zoom;
        QPointF center;
        std::optional<QRectF> frame;
        // True when framePixels, with its extra pixel, loses nothing at the view's edges: 1.5625 -
        // 1 is still above 0, while 0 - 1 is not.
        bool inside;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"half size, moved", {0.5, 0.5}, {0.2, -0.1}, QRectF(20, 5, 50, 25), true},
        {"a fraction of a pixel", {0.5, 0.5}, {0.234, -0.146}, QRectF(23.4, 7.3, 50, 25), true},
        // framePixels reaches a pixel past the frame: a frame at the edge
        // would be cut, one a pixel in is not.
        {"at the left edge", {0.5, 0.5}, {0, -0.1}, QRectF(0, 5, 50, 25), false},
        {"a pixel in from the left", {0.5, 0.5}, {0.015625, -0.1}, QRectF(1.5625, 5, 50, 25), true},
        {"a pixel in from the top", {0.5, 0.5}, {0.2, -0.46875}, QRectF(20, 23.4375, 50, 25), true},
        {"at the top edge", {0.5, 0.5}, {0.2, -0.5}, QRectF(20, 25, 50, 25), false},
        {"below the view", {0.5, 0.5}, {0.2, 0.1}, QRectF(20, -5, 50, 25), false},
        {"the whole view", {1, 1}, {0, 0}, QRectF(0, 0, 100, 50), false},
        {"no number", {1, 1}, {0, nan}, std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<QRectF> frame = PixovaViewGeometry::frameRect(QSize(100, 50), {1, 1}, c.zoom, c.center, 1);
        // Once both sides agree on having a value, testing frame alone is enough to read c.frame
        // as well.
        ASSERT_EQ(frame.has_value(), c.frame.has_value());
        if (frame) {
            EXPECT_NEAR(frame->x(), c.frame->x(), 1e-9);
            EXPECT_NEAR(frame->y(), c.frame->y(), 1e-9);
            EXPECT_NEAR(frame->width(), c.frame->width(), 1e-9);
            EXPECT_NEAR(frame->height(), c.frame->height(), 1e-9);
        }
        EXPECT_EQ(PixovaViewGeometry::framePixelsInside(QSize(100, 50), {1, 1}, c.zoom, c.center, 1), c.inside);
    }
}
