// The smudge renderer: paint dragged across an edge, the show pass copying
// texels in place, the mix ramp and the remembered previous dab.

#include "tests/strokara/gl/CanvasGLFixture.h"

#include "strokara/render/ESSmudgeRender.h"

#include <vector>

namespace {

using strokara::ESContext;
using strokara::ESSmudgeRender;
using strokara::test::CanvasGLFixture;

// Even, so the edge painted at kSide / 2 falls exactly between pixel columns 63 and 64.
constexpr int kSide = 128;

// An opaque white tip has the same value in every texel, so the tip adds no texture of its own to
// the colours the tests measure.
QImage solidTip(int side)
{
    QImage tip(side, side, QImage::Format_RGBA8888_Premultiplied);
    tip.fill(Qt::white);
    return tip;
}

// The bounding box of the pixels that are not transparent.
QRect changedBox(const QImage &image)
{
    // Starts as a null rectangle, which a union ignores. The box therefore grows from the first
    // visible pixel, and a fully transparent image returns a null QRect.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0) box |= QRect(x, y, 1, 1);
    return box;
}

// Each test gets a fresh context and renderer. The stroke tests paint a two-coloured smudge layer,
// drag dabs over it and read the layer back, while lastRect keeps the area drawPoints reported for
// the latest stroke.
class ESSmudgeRenderTest : public CanvasGLFixture {
protected:
    void SetUp() override
    {
        // The context comes first, since the renderer builds its GL programs on construction. The
        // ASSERTs end SetUp before an absent program could be used.
        createContext(QSizeF(kSide, kSide));
        render = std::make_unique<ESSmudgeRender>(QSizeF(kSide, kSide));
        ASSERT_NE(render->program(), nullptr);
        ASSERT_NE(render->showProgram(), nullptr);
        // The smudge layer and the brush tip get different texture units, 7 and 6, so both can
        // stay bound at the same time.
        render->setSmudgeTextureID(context->smudgeTexture(), GL_TEXTURE7);
        render->setTextureImage(solidTip(8), GL_TEXTURE6);
        render->setRenderColor(QColor(0, 0, 255));
        render->setIsDebug(true);
    }
    void TearDown() override
    {
        // Released before the base class tears down, while the context the renderer was built with
        // still exists.
        render.reset();
        CanvasGLFixture::TearDown();
    }
    // Smudge layer: red on the left half, white on the right.
    void paintEdge()
    {
        context->beginRenderForType(ESContext::Smudge);
        gl->glClearColor(1, 1, 1, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        // glClear obeys the scissor, so the second clear reaches only columns 0 to 63. The scissor
        // must go off again or the later dabs would be clipped to the red half.
        gl->glEnable(GL_SCISSOR_TEST);
        gl->glScissor(0, 0, kSide / 2, kSide);
        gl->glClearColor(1, 0, 0, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        gl->glDisable(GL_SCISSOR_TEST);
    }
    QImage smudgeAcross()
    {
        paintEdge();
        // Resetting first makes every run start alike. The remembered dab is then placed by hand
        // at (40, 64), two pixels before the first real dab and well inside the red, so the stroke
        // has red paint to pick up from the start.
        render->resetLineProporty();
        render->setTexturePosition({40, 64});
        render->setTextureSize_2(4);
        std::vector<LPPoint> dabs;
        // Steps of 2 from 42 to 96 are exact in float, so the last position is included: 28 dabs,
        // crossing the edge at 64.
        for (float x = 42; x <= 96; x += 2) dabs.push_back(LPPoint{{x, 64}, 8, {1, 1, 1}});
        context->beginRenderForType(ESContext::Smudge);
        ESContext::setBlendModelForType(1);
        lastRect = render->drawPoints(dabs.data(), unsigned(dabs.size()));
        context->finishRender();
        EXPECT_EQ(gl->glGetError(), GLenum(GL_NO_ERROR));
        return context->imageForType(ESContext::Smudge);
    }

    std::unique_ptr<ESSmudgeRender> render;
    QRectF lastRect;
};

// Two strokes over a freshly painted edge must match exactly, which fails if anything from the
// first leaks into the second. Column 76 lies 12 pixels beyond the edge; row 80 is clear of the
// stroke, which is centred on row 64.
TEST_F(ESSmudgeRenderTest, AStrokeAcrossAnEdgeCarriesRedIntoWhiteTheSameEveryRun)
{
    render->setMixQuantity(1.0f);
    render->setMoistQuantity(1.0f);
    render->setLoadQuantity(1.0f);
    const QImage first = smudgeAcross();
    const QImage second = smudgeAcross();
    EXPECT_EQ(first, second);
    // Well inside the white half, the stroke has dragged red paint along.
    const QRgb carried = first.pixel(76, 64);
    EXPECT_EQ(qAlpha(carried), 255);
    EXPECT_GT(qRed(carried), 200);
    EXPECT_LT(qGreen(carried), 100);
    EXPECT_EQ(first.pixel(76, 80), qRgba(255, 255, 255, 255)) << "off the stroke";
    // Dabs of size 8 reach 4 pixels from centres 42 to 96, giving x 38 to 100 and y 60 to 68. One
    // pixel of margin on each side makes that 37 to 101 and 59 to 69, hence 64 by 10.
    EXPECT_EQ(lastRect, QRectF(37, 59, 64, 10));
}

// With a mix quantity of 0 nothing of the layer may show in the stroke. The two samples lie over
// white (76) and over red (50), and both must be the pure brush blue.
TEST_F(ESSmudgeRenderTest, WithoutPickUpTheBrushLaysItsOwnColour)
{
    render->setMixQuantity(0.0f);
    render->setLoadQuantity(1.0f);
    const QImage image = smudgeAcross();
    EXPECT_EQ(image.pixel(76, 64), qRgba(0, 0, 255, 255));
    EXPECT_EQ(image.pixel(50, 64), qRgba(0, 0, 255, 255));
}

TEST_F(ESSmudgeRenderTest, ShowPassCopiesTexelsOntoTheirOwnPixels)
{
    paintEdge();
    context->beginRenderForType(ESContext::Display);
    gl->glClearColor(0, 0, 0, 0);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    // Source times one plus destination times zero replaces the target, so the copied texels
    // arrive unblended and can be compared exactly.
    ESContext::setBlendWithSCFactor(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
    render->setRoundness(0.5f);
    const LPPoint dab{{60, 45}, 100, {1, 1, 1}};
    // The trailing 1 selects the show pass. Size 100 spans x 10 to 110 around 60; roundness 0.5
    // halves the height to 50, so y runs from 20 to 70 around 45. The returned rectangle adds a
    // pixel on each side: 9, 19, 102 by 52.
    const QRectF rect = render->drawPoints(&dab, 1, 1);
    context->finishRender();
    EXPECT_EQ(rect, QRectF(9, 19, 102, 52));
    const QImage shown = context->image();
    EXPECT_EQ(changedBox(shown), QRect(10, 20, 100, 50));
    // The samples are the first and last covered pixels and the two columns beside the edge. A
    // shift of a single texel would move the red and white boundary away from 63 and 64.
    EXPECT_EQ(shown.pixel(10, 20), qRgba(255, 0, 0, 255));
    EXPECT_EQ(shown.pixel(63, 40), qRgba(255, 0, 0, 255));
    EXPECT_EQ(shown.pixel(64, 40), qRgba(255, 255, 255, 255));
    EXPECT_EQ(shown.pixel(109, 69), qRgba(255, 255, 255, 255));
    EXPECT_EQ(render->pointIndex(), 0u) << "the show pass lays no dab of the stroke";
}

TEST_F(ESSmudgeRenderTest, MixRampAndRememberedDab)
{
    render->setMixQuantity(0.8f);
    render->setSmudgeControlValue(25);
    // The ramp starts at 0 for index 1 and grows by 1/25 of the mix quantity per dab: index 13
    // gives 0.8 * 12 / 25 = 0.384, index 26 reaches the full 0.8, and later ones stay there.
    EXPECT_DOUBLE_EQ(render->mixQuantityAtPointIndex(1), 0.0);
    EXPECT_NEAR(render->mixQuantityAtPointIndex(13), 0.8 * 12 / 25, 1e-7);
    EXPECT_NEAR(render->mixQuantityAtPointIndex(26), 0.8, 1e-7);
    EXPECT_NEAR(render->mixQuantityAtPointIndex(400), 0.8, 1e-7);
    // A control value of 0.5 is raised to 1, the shortest ramp length this test accepts.
    render->setSmudgeControlValue(0.5f);
    EXPECT_EQ(render->smudgeControlValue(), 1.0f);

    render->setLineProcessType(1);
    render->resetLineProporty();
    context->beginRenderForType(ESContext::Smudge);
    // The fractional centre shows that the remembered position is rounded to whole pixels: 10.4
    // becomes 10 and 20.6 becomes 21.
    const LPPoint dab{{10.4f, 20.6f}, 2, {1, 1, 1}};
    render->drawPoints(&dab, 1);
    EXPECT_EQ(render->texturePosition().x, 10.0f);
    EXPECT_EQ(render->texturePosition().y, 21.0f);
    EXPECT_EQ(render->textureSize_2(), 2.0f) << "half size 1.5 rounds to even";
    EXPECT_EQ(render->drawPoints(nullptr, 0), QRectF(kSide, kSide, 0, 0));
}

// An empty batch, in either pass, with or without a dab array, draws nothing,
// binds nothing and keeps the remembered dab: the far corner, size 0.
TEST_F(ESSmudgeRenderTest, AnEmptyBatchLeavesTheLayerAndTheStrokeAlone)
{
    // One real dab is drawn first, so the remembered position, size and index come from a stroke
    // and a later change to them can be noticed.
    paintEdge();
    render->resetLineProporty();
    const LPPoint first{{30, 40}, 8, {1, 1, 1}};
    context->beginRenderForType(ESContext::Smudge);
    ESContext::setBlendModelForType(1);
    render->drawPoints(&first, 1);
    context->finishRender();
    const QImage before = context->imageForType(ESContext::Smudge);
    const LPPosition remembered = render->texturePosition();
    const float rememberedSize = render->textureSize_2();
    const unsigned index = render->pointIndex();

    // These dabs lie away from the first one at (30, 40). If the count of 0 were ignored, they
    // would alter both the layer and the remembered position.
    const LPPoint dabs[2] = {{{70, 64}, 8, {1, 1, 1}}, {{90, 64}, 8, {1, 1, 1}}};
    struct Case {
        const char *name;
        const LPPoint *points;
        int renderType;
    } cases[] = {
        {"smudge pass", dabs, 0},
        {"smudge pass, no array", nullptr, 0},
        {"show pass", dabs, 1},
        {"show pass, no array", nullptr, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        context->beginRenderForType(ESContext::Smudge);
        ESContext::setBlendModelForType(1);
        bool bound = false;
        // The callback records whether the renderer asks for a texture to be bound. It still
        // returns a valid size, so a wrong call would show as a failed check rather than as a side
        // effect of a bad size.
        const QRectF rect = render->drawPoints(c.points, 0, c.renderType, [&bound](GLenum) {
            bound = true;
            return QSizeF(kSide, kSide);
        });
        context->finishRender();
        EXPECT_EQ(rect, QRectF(kSide, kSide, 0, 0));
        EXPECT_FALSE(bound);
        EXPECT_EQ(gl->glGetError(), GLenum(GL_NO_ERROR));
        EXPECT_EQ(context->imageForType(ESContext::Smudge), before);
        EXPECT_EQ(render->texturePosition().x, remembered.x);
        EXPECT_EQ(render->texturePosition().y, remembered.y);
        EXPECT_EQ(render->textureSize_2(), rememberedSize);
        EXPECT_EQ(render->pointIndex(), index);
    }
    // Repeats the check with the default arguments and without a surrounding begin and finish.
    EXPECT_EQ(render->drawPoints(dabs, 0), QRectF(kSide, kSide, 0, 0));
    EXPECT_EQ(context->imageForType(ESContext::Smudge), before);
}

} // namespace
