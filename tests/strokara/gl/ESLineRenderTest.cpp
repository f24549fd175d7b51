// The dab renderer: squares of tip pixels where the dabs say, mirrored,
// squeezed, masked and varied deterministically in debug mode; the
// returned rectangle bounds what changed.

#include "tests/strokara/gl/CanvasGLFixture.h"

#include "strokara/brush/BrushDynamics.h"
#include "strokara/render/ESLineRender.h"

namespace {

using strokara::ESContext;
using strokara::ESLineRender;
using strokara::test::CanvasGLFixture;

// Dab positions and pixel indices are compared directly below, so the canvas, the renderer and the
// layer read back all have to share this one size.
constexpr int kSide = 64;

// The third value is called radius but works as the full side of the square: 8 draws 8 pixels, 4
// on each side of the centre.
LPPoint dab(float x, float y, float radius) { return LPPoint{{x, y}, radius, {1, 1, 1}}; }

QImage solidTip(int side)
{
    QImage tip(side, side, QImage::Format_RGBA8888_Premultiplied);
    tip.fill(Qt::white);
    return tip;
}

// Opaque on the left half only, so mirroring shows.
QImage leftHalfTip(int side)
{
    QImage tip(side, side, QImage::Format_RGBA8888_Premultiplied);
    // A new QImage starts with undefined pixels, so the half that is not painted has to be cleared
    // first.
    tip.fill(Qt::transparent);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side / 2; ++x) tip.setPixel(x, y, qRgba(255, 255, 255, 255));
    return tip;
}

// The bounding box of the pixels that are not transparent.
QRect changedPixels(const QImage &image)
{
    // The box starts null and a union with a null rectangle gives the other one, so a fully
    // transparent image returns an empty box and the first hit sets it exactly.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0) box |= QRect(x, y, 1, 1);
    return box;
}

class ESLineRenderTest : public CanvasGLFixture {
protected:
    // The context comes first because the renderer builds its GL program on it. A failed assertion
    // here keeps the test body from running with a null program.
    void SetUp() override
    {
        createContext(QSizeF(kSide, kSide));
        render = std::make_unique<ESLineRender>(QSizeF(kSide, kSide));
        ASSERT_NE(render->program(), nullptr);
        render->setRenderColor(QColor(255, 0, 0));
        render->setTextureImage(solidTip(8), GL_TEXTURE1);
        render->resetLineProporty();
    }
    void TearDown() override
    {
        // The renderer goes before the fixture's own teardown, while the context it was made under
        // still exists.
        render.reset();
        CanvasGLFixture::TearDown();
    }
    // Draws the dabs as one batch into the line layer and returns the renderer's rectangle.
    // Clearing wipes pixels only: the stroke's dab count and last position carry on from call to
    // call until resetLineProporty.
    QRectF paint(std::initializer_list<LPPoint> dabs, bool clear = true)
    {
        context->beginRenderForType(ESContext::Line);
        if (clear) {
            gl->glClearColor(0, 0, 0, 0);
            gl->glClear(GL_COLOR_BUFFER_BIT);
        }
        ESContext::setBlendModelForType(1);
        const std::vector<LPPoint> points(dabs);
        const QRectF rect = render->drawPoints(points.data(), unsigned(points.size()));
        context->finishRender();
        EXPECT_EQ(gl->glGetError(), GLenum(GL_NO_ERROR));
        return rect;
    }
    QImage layer() { return context->imageForType(ESContext::Line); }

    std::unique_ptr<ESLineRender> render;
};

TEST_F(ESLineRenderTest, ADabIsItsTipSquareAroundItsCentre)
{
    const QRectF rect = paint({dab(20, 30, 8)});
    const QImage image = layer();
    // Centre 20 less half of 8 gives column 16, and 30 - 4 gives row 26; the last pixel is (23,
    // 33). The two pixels checked next are opposite corners.
    EXPECT_EQ(changedPixels(image), QRect(16, 26, 8, 8));
    EXPECT_EQ(image.pixel(16, 26), qRgba(255, 0, 0, 255));
    EXPECT_EQ(image.pixel(23, 33), qRgba(255, 0, 0, 255));
    EXPECT_EQ(rect, QRectF(15, 25, 10, 10)) << "one pixel of margin on each side";
}

TEST_F(ESLineRenderTest, RoundnessFlowAndMirroring)
{
    render->setRoundness(0.5f);
    render->setFlow(0.5f);
    paint({dab(20, 30, 8)});
    QImage image = layer();
    // Roundness shortens the vertical side only: 8 x 0.5 = 4 rows, 28 to 31, still centred on 30.
    EXPECT_EQ(changedPixels(image), QRect(16, 28, 8, 4));
    EXPECT_NEAR(qAlpha(image.pixel(20, 30)), 128, 1);
    EXPECT_EQ(qRed(image.pixel(20, 30)), qAlpha(image.pixel(20, 30))) << "premultiplied";

    // Settings persist on the renderer, so both go back to 1 before the tip's shape is tested
    // alone.
    render->setRoundness(1.0f);
    render->setFlow(1.0f);
    render->setTextureImage(leftHalfTip(8), GL_TEXTURE1);
    paint({dab(20, 30, 8)});
    EXPECT_EQ(changedPixels(layer()), QRect(16, 26, 4, 8));
    // The opaque half moves from columns 16-19 to 20-23 while the dab's square stays where it was.
    render->setFlipX(true);
    paint({dab(20, 30, 8)});
    EXPECT_EQ(changedPixels(layer()), QRect(20, 26, 4, 8));
}

TEST_F(ESLineRenderTest, ThinDabsAreRaisedToThreePixelsWithLessFlow)
{
    render->setLineProcessType(3);
    // The side of 1.5 is raised to 3 and the flow drops by the same ratio, 1.5 / 3 = 0.5, hence
    // alpha 128. Centred on 20.5, the square runs from 19 to 22 and fills whole pixels. The dab of
    // side 4 below is already wide enough and keeps full flow.
    paint({dab(20.5f, 20.5f, 1.5f)});
    QImage image = layer();
    EXPECT_EQ(changedPixels(image), QRect(19, 19, 3, 3));
    EXPECT_NEAR(qAlpha(image.pixel(20, 20)), 128, 1);
    paint({dab(20, 20, 4)});
    image = layer();
    EXPECT_EQ(qAlpha(image.pixel(20, 20)), 255);
}

TEST_F(ESLineRenderTest, ALoneFirstDabWaitsForADirection)
{
    render->setStartRadianEnable(true);
    render->setIsDebug(true);
    render->resetLineProporty();
    const QRectF rect = paint({dab(30, 30, 8)});
    EXPECT_TRUE(changedPixels(layer()).isEmpty());
    EXPECT_EQ(rect.size(), QSizeF(0, 0));
    // The dab that was held back still counts, and its position gives the next batch its
    // direction: from (30, 30) to (34, 30) is angle 0.
    EXPECT_EQ(render->pointIndex(), 1u);
    paint({dab(34, 30, 8)});
    EXPECT_FALSE(changedPixels(layer()).isEmpty());
    EXPECT_FLOAT_EQ(ESLineRender::currentRadian(), 0.0f) << "moving along +x";

    // Delivered with a second dab, the first one is drawn.
    render->resetLineProporty();
    paint({dab(10, 10, 4), dab(14, 10, 4)});
    // The first dab covers columns 8-11 and the second 12-15, so alpha at (10, 10) can only come
    // from the first.
    EXPECT_GT(qAlpha(layer().pixel(10, 10)), 0);
}

TEST_F(ESLineRenderTest, DebugModeIsDeterministicAndTheRectangleBoundsTheChange)
{
    render->setIsDebug(true);
    render->setDistribution(1.5f);
    render->setDisTwoAxes(true);
    render->setDistributionCount(3);
    render->setRadiusTingle(0.5f);
    render->setRadianTingle(0.8f);
    render->setRoundnessTingle(0.4f);
    render->setFlowTingle(0.3f);
    render->setMinRadius(0.2f);
    render->setRadius(12.0f);
    render->setMaxFlow(1.0f);
    render->setFlipXTingle(true);
    render->setTextureImage(solidTip(16), GL_TEXTURE1);

    std::vector<QImage> runs;
    std::vector<QRectF> rects;
    for (int run = 0; run < 2; ++run) {
        // The size jitter draws from drand48 even in debug mode.
        srand48(7);
        render->resetLineProporty();
        // The direction is static, shared outside this renderer object, so it is set by hand to
        // give both runs the same start.
        ESLineRender::setCurrentRadian(0);
        rects.push_back(paint({dab(20, 20, 12), dab(26, 24, 12), dab(32, 28, 10), dab(38, 30, 12)}));
        runs.push_back(layer());
    }
    EXPECT_EQ(runs[0], runs[1]);
    EXPECT_EQ(rects[0], rects[1]);
    const QRect changed = changedPixels(runs[0]);
    ASSERT_FALSE(changed.isEmpty());
    const QRectF &rect = rects[0];
    EXPECT_LE(rect.left(), changed.left());
    EXPECT_LE(rect.top(), changed.top());
    // QRect's right and bottom name the last pixel inside, while QRectF's are the outer edge,
    // hence the + 1 in these comparisons.
    EXPECT_GE(rect.right(), changed.right() + 1);
    EXPECT_GE(rect.bottom(), changed.bottom() + 1);
    // Tight: the one-pixel margin plus at most one more pixel of rounding.
    EXPECT_LE(changed.left() - rect.left(), 2.5);
    EXPECT_LE(changed.top() - rect.top(), 2.5);
    EXPECT_LE(rect.right() - (changed.right() + 1), 2.5);
    EXPECT_LE(rect.bottom() - (changed.bottom() + 1), 2.5);
}

TEST_F(ESLineRenderTest, ScissorCoversTheReturnedRectangleFromTheBottom)
{
    render->setNeedScissor(true);
    const QRectF rect = paint({dab(20, 30, 8), dab(40, 10, 6)});
    GLint box[4];
    gl->glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[0], int(rect.x()));
    // GL counts scissor rows from the bottom, the rectangle from the top. The lower dab ends at
    // row edge 34, plus 1 of margin is 35, so the box starts at 64 - 35 = 29.
    EXPECT_EQ(box[1], int(kSide - rect.bottom()));
    EXPECT_EQ(box[2], int(rect.width()));
    EXPECT_EQ(box[3], int(rect.height()));
    // The squares span 16-24 by 26-34 and 37-43 by 7-13. Their union is 27 pixels each way, so the
    // scissor has cut nothing off.
    EXPECT_EQ(changedPixels(layer()), QRect(16, 7, 27, 27));
}

TEST_F(ESLineRenderTest, TheMaskCutsTheDabs)
{
    QImage mask(8, 8, QImage::Format_RGBA8888_Premultiplied);
    mask.fill(Qt::transparent);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 4; ++x) mask.setPixel(x, y, qRgba(255, 255, 255, 255));
    render->setMaskImage(mask);
    render->setNeedMaskTexture(true);
    paint({dab(16, 16, 16)});
    const QImage image = layer();
    // The mask repeats every 8 pixels: columns 8-11 and 16-19 kept, 12-15 and 20-23 cut.
    EXPECT_GT(qAlpha(image.pixel(9, 12)), 200);
    EXPECT_LT(qAlpha(image.pixel(14, 12)), 60);
    EXPECT_GT(qAlpha(image.pixel(17, 20)), 200);
    EXPECT_LT(qAlpha(image.pixel(22, 20)), 60);
    // The switch alone turns masking off, although the mask image stays set.
    render->setNeedMaskTexture(false);
    paint({dab(16, 16, 16)});
    EXPECT_EQ(qAlpha(layer().pixel(14, 12)), 255);
}

TEST_F(ESLineRenderTest, AnEmptyBatchOrOneOutsideTheBufferReturnsNoArea)
{
    // With a count of 0 the null pointer must not be read. The result has no size, which Qt treats
    // as null, so it drops out when a caller unites the rectangles of several batches.
    EXPECT_EQ(render->drawPoints(nullptr, 0), QRectF(kSide, kSide, 0, 0));
    const QRectF outside = paint({dab(-100, -100, 8)});
    EXPECT_EQ(outside.width() * outside.height(), 0.0);
}

TEST_F(ESLineRenderTest, CopiesStackAndTheMoveAngleTurnsTheDab)
{
    // Three copies at the same place, each of flow 0.5: 1 - 0.5^3 covered.
    render->setDistributionCount(3);
    render->setFlow(0.5f);
    paint({dab(20, 20, 8)});
    // 1 - 0.125 = 0.875, and 0.875 x 255 is about 223.
    EXPECT_NEAR(qAlpha(layer().pixel(20, 20)), 223, 1);

    // A flat dab (16 x 4) moving down the canvas turns with the stroke.
    render->setDistributionCount(0);
    render->setFlow(1.0f);
    render->setRoundness(0.25f);
    render->setMoveRadianEnable(true);
    // Starts a new stroke, so that the dab at (20, 20) is not taken as the previous point and does
    // not set the first direction.
    render->resetLineProporty();
    paint({dab(32, 20, 16), dab(32, 40, 16)});
    EXPECT_NEAR(ESLineRender::currentRadian(), -M_PI / 2, 1e-6);
    const QRect box = changedPixels(layer());
    EXPECT_NEAR(box.width(), 4, 1);
    // Turned upright, the dabs span rows 12-28 and 32-48, 36 in all. Had the first one stayed
    // flat, the box would be 16 wide and only 30 high.
    EXPECT_NEAR(box.height(), 36, 1);
}

TEST_F(ESLineRenderTest, AtlasTipsArePickedPerCopy)
{
    // Tip 0 covers its left half, tip 1 its right half.
    QImage right = leftHalfTip(8).mirrored(true, false);
    render->setTextureImages({leftHalfTip(8), right}, GL_TEXTURE1);
    ASSERT_EQ(render->numberOfTexture(), 2u);
    paint({dab(20, 20, 8)});
    EXPECT_EQ(changedPixels(layer()), QRect(16, 16, 4, 8)) << "without the tip jitter: tip 0";

    render->setIsDebug(true);
    render->setTextureTingleEnabled(true);
    render->resetLineProporty();
    // The prediction below calls the jitter function directly, outside the renderer, so the global
    // debug mode must be on for it to draw a repeatable number.
    SetDebugModel(true);
    // The arguments have to mirror the renderer's state: the same dab, two tips, tip jitter on,
    // the first dab of a fresh stroke and no control. Otherwise the prediction and the drawing
    // could pick different tips.
    const uint32_t pick = textureIndexTingleBlock(dab(20, 20, 8), 2, true, 1, LPControlParams{0, 0, 0});
    ASSERT_LT(pick, 2u);
    paint({dab(20, 20, 8)});
    EXPECT_EQ(changedPixels(layer()), pick == 0 ? QRect(16, 16, 4, 8) : QRect(20, 16, 4, 8)) << "tip " << pick;
}

TEST_F(ESLineRenderTest, DerivedFlagsFollowTheirSetters)
{
    EXPECT_FALSE(render->needMoveRadianSupport());
    render->setDistribution(0.5f);
    // Scatter on one axis goes across the stroke, so it needs the direction. With two axes it can
    // go any way and the need ends, unless the move angle itself is enabled, which asks for the
    // direction whatever the scatter.
    EXPECT_TRUE(render->needMoveRadianSupport());
    render->setDisTwoAxes(true);
    EXPECT_FALSE(render->needMoveRadianSupport());
    render->setMoveRadianEnable(true);
    EXPECT_TRUE(render->needMoveRadianSupport());
    // Canvas y points down: moving down the canvas is a turn of -pi/2.
    EXPECT_NEAR(ESLineRender::radianWithPosition({0, 0}, {0, 10}), -M_PI / 2, 1e-6);
    EXPECT_NEAR(ESLineRender::radianWithPosition({0, 0}, {10, 0}), 0.0, 1e-6);
}

} // namespace
