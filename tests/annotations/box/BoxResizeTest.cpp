/*
 * Checks a resize from handle drag to stored rectangle. The layer delta is first turned into the
 * box's own axes, resizedFrameSize then applies the handle, the limits and the aspect lock to the
 * frame, and resizedBase converts that frame to project pixels and places it so that the corner
 * named by keptCorner stays put. Sizes on the way are frame sizes, border included, while the
 * result is the base without it. The functions hold no state between events, so a drag is computed
 * from its starting values.
 */
#include "app/annotations/box/BoxResize.h"

#include "app/annotations/box/BoxPlacement.h"

#include <QtGui/QTransform>

#include <gtest/gtest.h>

#include <limits>

using namespace annotations;

namespace {

// The reference box: base (200, 100, 400, 300) at scale 0.5 has a 216 x 166 frame.
const QRectF kBase(200, 100, 400, 300);
constexpr double kScale = 0.5;
const QSizeF kFrame(216, 166);
constexpr double kRatio = 216.0 / 166.0;

// A handle is a column and a row from 1 to 3, with rows counted upwards because the box measures y
// up: (1, 1) is the bottom left and (3, 3) the top right. The centre (2, 2) is no handle.
const QPoint kBL(1, 1), kBM(2, 1), kBR(3, 1), kLM(1, 2), kRM(3, 2), kTL(1, 3), kTM(2, 3), kTR(3, 3);

// One drag from the starting frame kFrame. boxDelta runs along the box's axes, y up, so the same
// row holds at any angle.
struct Case {
    QPoint handle;
    bool shift;
    QPointF boxDelta;
    QSizeF frame;
};

// A left handle subtracts the x delta and a bottom handle subtracts the y delta: bottom left by
// (20, -20) gives 216 - 20 = 196 and 166 + 20 = 186. With Shift the height leads for the bottom,
// top middle and top right handles, and the width leads for the side handles: bottom right by (10,
// 10) gives height 156 and width 156 * kRatio. Sides stop at 24, except at the top right, where
// they stop at 40.
const Case kCases[] = {
    {kBL, false, QPointF(20, -20), QSizeF(196, 186)},
    {kBL, true, QPointF(20, -20), QSizeF(216 + 20 * kRatio, 186)},
    {kBL, false, QPointF(500, 500), QSizeF(24, 24)},
    {kBM, false, QPointF(5, 10), QSizeF(216, 156)},
    {kBM, true, QPointF(5, 10), QSizeF(156 * kRatio, 156)},
    {kBM, false, QPointF(0, 500), QSizeF(216, 24)},
    {kBR, false, QPointF(10, 10), QSizeF(226, 156)},
    {kBR, true, QPointF(10, 10), QSizeF(156 * kRatio, 156)},
    {kBR, false, QPointF(-500, 500), QSizeF(24, 24)},
    {kLM, false, QPointF(10, 5), QSizeF(206, 166)},
    {kLM, true, QPointF(10, 5), QSizeF(206, 206 / kRatio)},
    {kLM, false, QPointF(500, 0), QSizeF(24, 166)},
    {kRM, false, QPointF(10, 5), QSizeF(226, 166)},
    {kRM, true, QPointF(10, 5), QSizeF(226, 226 / kRatio)},
    {kRM, false, QPointF(-500, 0), QSizeF(24, 166)},
    {kTL, false, QPointF(10, 10), QSizeF(206, 176)},
    {kTL, true, QPointF(10, 10), QSizeF(206, 176)},
    {kTL, false, QPointF(500, -500), QSizeF(24, 24)},
    // Shift on the top left changes only the width's limit.
    {kTL, true, QPointF(500, 0), QSizeF(24 * kRatio, 166)},
    {kTM, false, QPointF(10, 10), QSizeF(216, 176)},
    {kTM, true, QPointF(10, 10), QSizeF(176 * kRatio, 176)},
    {kTM, false, QPointF(0, -500), QSizeF(216, 24)},
    {kTR, false, QPointF(20, 20), QSizeF(236, 186)},
    {kTR, true, QPointF(20, 20), QSizeF(186 * kRatio, 186)},
    {kTR, false, QPointF(-500, -500), QSizeF(40, 40)},
};

AspectLock lockFor(bool shift)
{
    return shift ? AspectLock{AspectLock::Frame, kRatio} : AspectLock{};
}

// A point of the base rectangle turned clockwise by `angle` about its origin.
QPointF onScreen(const QRectF &base, QPointF corner, double angle)
{
    // The corner is given as fractions 0 or 1 of the sides, the form keptCorner returns, so (1, 1)
    // is the top right.
    const QPointF offset(corner.x() * base.width(), corner.y() * base.height());
    return base.topLeft() + QTransform().rotate(-angle).map(offset);
}

} // namespace

TEST(BoxResize, EveryHandleWithAndWithoutShiftAtZeroAndNinetyDegrees)
{
    for (double angle : {0.0, 90.0}) {
        for (const Case &c : kCases) {
            SCOPED_TRACE(testing::Message() << "handle " << c.handle.x() << "," << c.handle.y() << (c.shift ? " shift" : "")
                                            << " at " << angle);
            // The pointer moves in the layer; the box measures along its own axes.
            const QPointF layerDelta = QTransform().rotate(-angle).map(c.boxDelta);
            const QPointF boxDelta = toBoxVector(layerDelta, angle);
            const QSizeF frame = resizedFrameSize(kFrame, c.handle, boxDelta, lockFor(c.shift));
            EXPECT_NEAR(frame.width(), c.frame.width(), 1e-9);
            EXPECT_NEAR(frame.height(), c.frame.height(), 1e-9);
            const auto base = resizedBase(kBase, c.handle, frame, kScale, angle);
            ASSERT_TRUE(base.has_value());
            // The border of 8 on both sides is not scaled, so it comes off before the division: a
            // frame width of 196 gives (196 - 16) / 0.5 = 360.
            EXPECT_NEAR(base->width(), (frame.width() - 16) / kScale, 1e-9);
            EXPECT_NEAR(base->height(), (frame.height() - 16) / kScale, 1e-9);
            // The kept corner stays where it was, within the floor of the origin.
            const QPointF corner = keptCorner(c.handle);
            const QPointF before = onScreen(kBase, corner, angle);
            const QPointF after = onScreen(*base, corner, angle);
            // Flooring moves the origin, and the kept corner with it, left or down by less than
            // one pixel. The small negative margin allows for rounding in the turn.
            EXPECT_GE(before.x() - after.x(), -1e-6);
            EXPECT_LT(before.x() - after.x(), 1);
            EXPECT_GE(before.y() - after.y(), -1e-6);
            EXPECT_LT(before.y() - after.y(), 1);
        }
    }
}

TEST(BoxResize, ReferenceDragsGiveTheRectanglesInOneEventOrTwenty)
{
    // Top right by (+20, -20) in the scene is (+20, +20) y up.
    for (int events : {1, 20}) {
        std::optional<QRectF> base;
        for (int i = 1; i <= events; ++i) {
            const QPointF delta = QPointF(20, 20) * i / events;
            // Each event starts again from kBase and kFrame with the whole delta so far. Chaining
            // from the previous result would add up the floors, and twenty events could end
            // elsewhere than one.
            base = resizedBase(kBase, kTR, resizedFrameSize(kFrame, kTR, delta, {}), kScale, 0);
        }
        ASSERT_TRUE(base.has_value());
        EXPECT_EQ(*base, QRectF(200, 100, 440, 340)) << events;
    }
    // Bottom left by (+20, +20) in the scene.
    const auto base = resizedBase(kBase, kBL, resizedFrameSize(kFrame, kBL, QPointF(20, -20), {}), kScale, 0);
    ASSERT_TRUE(base.has_value());
    // The top right corner (600, 400) is kept, so the origin is (600 - 360, 400 - 340) = (240,
    // 60).
    EXPECT_EQ(*base, QRectF(240, 60, 360, 340));
    // The same drag on a box turned by 90 degrees keeps its top-right corner on screen.
    const auto turned = resizedBase(kBase, kBL, QSizeF(196, 186), kScale, 90);
    ASSERT_TRUE(turned.has_value());
    // Turned clockwise, an offset (x, y) becomes (y, -x). The kept corner lies at (200 + 300, 100
    // - 400) = (500, -300), and the new offset (340, -360) puts the origin at (160, 60).
    EXPECT_EQ(*turned, QRectF(160, 60, 360, 340));
}

TEST(BoxResize, KeptCorners)
{
    // A corner handle keeps the opposite corner. A middle handle keeps one end of the opposite
    // side, for example the top left for the bottom middle.
    EXPECT_EQ(keptCorner(kBL), QPoint(1, 1));
    EXPECT_EQ(keptCorner(kBM), QPoint(0, 1));
    EXPECT_EQ(keptCorner(kBR), QPoint(0, 1));
    EXPECT_EQ(keptCorner(kLM), QPoint(1, 0));
    EXPECT_EQ(keptCorner(kTL), QPoint(1, 0));
    for (QPoint p : {kRM, kTM, kTR})
        EXPECT_EQ(keptCorner(p), QPoint(0, 0));
}

TEST(BoxResize, ContentAspectOfTheClipOverlay)
{
    // A 16:9 export: the content keeps 16:9 whatever the handle.
    const AspectLock lock{AspectLock::Content, 16.0 / 9.0};
    // The inner 160 x 90 is 16:9 while the 176 x 106 frame is not, so the ratio has to be taken
    // after the border comes off.
    const QSizeF start(16 + 160, 16 + 90);
    for (QPoint handle : {kBM, kBR, kLM, kRM, kTL, kTM, kTR}) {
        const QSizeF frame = resizedFrameSize(start, handle, QPointF(-30, 30), lock);
        EXPECT_NEAR((frame.width() - 16) / (frame.height() - 16), 16.0 / 9.0, 1e-9) << handle.x() << handle.y();
    }
}

TEST(BoxResize, NothingFromUnusableValues)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(resizedBase(kBase, kTR, kFrame, 0, 0).has_value());
    EXPECT_FALSE(resizedBase(kBase, kTR, kFrame, -0.5, 0).has_value());
    EXPECT_FALSE(resizedBase(kBase, kTR, kFrame, nan, 0).has_value());
    EXPECT_FALSE(resizedBase(kBase, kTR, kFrame, kScale, nan).has_value());
    EXPECT_FALSE(resizedBase(QRectF(nan, 0, 1, 1), kTR, kFrame, kScale, 0).has_value());
    // A frame 16 wide is all border and leaves a base of zero width, which gives no rectangle.
    EXPECT_FALSE(resizedBase(kBase, kTR, QSizeF(16, 40), kScale, 0).has_value());
    // A lock without a usable ratio leaves the sides free.
    const QSizeF free = resizedFrameSize(kFrame, kTR, QPointF(20, 20), AspectLock{AspectLock::Frame, nan});
    EXPECT_EQ(free, QSizeF(236, 186));
}
