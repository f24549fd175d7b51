// The canvas view: set-up values, geometry and scale, brush properties.

#include "tests/strokara/gl/OVDrawViewFixture.h"

#include "strokara/render/ESLineRender.h"
#include "strokara/render/ESSmudgeRender.h"

#include <functional>
#include <vector>

#include <QtGui/QResizeEvent>

namespace strokara::test {
namespace {

using OVDrawViewTest = OVDrawViewFixture;

// Checks the view before a setter or stroke has touched it. The other tests lean on these start
// values, such as radius 32, scale 1 and smoothing switched on.
TEST_F(OVDrawViewTest, FreshCanvasIsTransparentWithTheSetUpValues)
{
    EXPECT_EQ(paintedPixels(pixels()), 0);
    EXPECT_EQ(view->bufferSize(), QSizeF(kSide, kSide));
    EXPECT_EQ(view->scale(), QSizeF(1, 1));
    EXPECT_FALSE(view->needScale());
    EXPECT_EQ(view->brushType(), 0);
    EXPECT_EQ(view->blendType(), 1);
    EXPECT_FLOAT_EQ(view->radius(), 32);
    EXPECT_FLOAT_EQ(view->opacity(), 1);
    EXPECT_FLOAT_EQ(view->flow(), 1);
    EXPECT_FLOAT_EQ(view->moistQuantity(), 0.3f);
    EXPECT_FLOAT_EQ(view->smudgeControlValue(), 25);
    EXPECT_TRUE(view->smudgeControl());
    EXPECT_EQ(view->textureType(), 1);
    EXPECT_EQ(view->textureImages().size(), 1);
    // The single tip picture is generated, and its side equals the start radius of 32.
    EXPECT_EQ(view->textureImages().first().width(), 32);
    EXPECT_FLOAT_EQ(view->hardness(), 0);
    EXPECT_FALSE(view->renderColor().isValid());
    EXPECT_EQ(view->shapesMark(), 799u);
    EXPECT_TRUE(view->adjustCancelLine());
    EXPECT_FALSE(view->enableRecogition());
    EXPECT_FLOAT_EQ(view->normalPress(), 0.9f);
    EXPECT_FALSE(view->autoMark());
    EXPECT_FALSE(view->canUndo());
    EXPECT_FALSE(view->canRedo());
    // Four bytes for each pixel of the whole canvas, with no row padding.
    EXPECT_EQ(view->curImageData().size(), kSide * kSide * 4);

    // The two stroke parameter blocks after set-up.
    const LPParaObj &line = *view->lineParaObj();
    const LPParaObj &sub = *view->subLineParaObj();
    EXPECT_FLOAT_EQ(line.radius, 32);
    EXPECT_FLOAT_EQ(sub.radius, 32);
    EXPECT_FLOAT_EQ(line.pointsDistance, 0.15f);
    // Spacing is the one value read here in which the two blocks differ: 0.15 for the line, 0.25
    // for the sub-line.
    EXPECT_FLOAT_EQ(sub.pointsDistance, 0.25f);
    EXPECT_FLOAT_EQ(line.minRadius, 0.23f);
    EXPECT_FLOAT_EQ(sub.minRadius, 0.23f);
    EXPECT_FLOAT_EQ(line.maxRadius, 1.0f);
    EXPECT_FLOAT_EQ(sub.maxRadius, 1.0f);
    for (const LPParaObj *block : {&line, &sub}) {
        EXPECT_TRUE(block->pointsDistanceEnabled);
        EXPECT_TRUE(block->smoothEnabled);
        EXPECT_FLOAT_EQ(block->speedSencitive, 0.3f);
        EXPECT_FLOAT_EQ(block->sensitivity, 50);
        EXPECT_FLOAT_EQ(block->startRadius, 0.3f);
        EXPECT_FLOAT_EQ(block->endRadius, 0.23f);
        EXPECT_FLOAT_EQ(block->minPointsDistance, 0.5f);
        EXPECT_EQ(block->trackNum, 0);
        EXPECT_FLOAT_EQ(block->radiusControl.pressure, 0);
    }
}

// Each coordinate is divided by the scale and rounded to the nearest whole number, with halves
// going to the even neighbour: 3 / 2 = 1.5 gives 2, while 5 / 2 = 2.5 also gives 2.
TEST_F(OVDrawViewTest, ScaleFunctionsRoundTiesToEven)
{
    EXPECT_EQ(CGPointApplyScale(QPointF(3, 3), QSizeF(2, 2)), QPointF(2, 2));
    // 100.5 and 50.5 both drop to the even number below. Rounding halves up would give 101 and 51.
    EXPECT_EQ(CGPointApplyScale(QPointF(201, 101), QSizeF(2, 2)), QPointF(100, 50));
    EXPECT_EQ(CGSizeApplyScale(QSizeF(5, 5), QSizeF(2, 2)), QSizeF(2, 2));
    // Origin and size are rounded separately: 1.5, 2.5, 3.5 and 4.5 become 2, 2, 4 and 4. The
    // right edge therefore lands on 6, though the unscaled edge of 10 would map to 5.
    EXPECT_EQ(CGRectApplyScale(QRectF(3, 5, 7, 9), QSizeF(2, 2)), QRectF(2, 2, 4, 4));
}

// The buffer keeps its size when the widget grows, so the scale is widget side over buffer side,
// here 2. Points in widget coordinates must pass through canvasPoint to reach the right pixel.
TEST_F(OVDrawViewTest, ResizingChangesOnlyTheScale)
{
    view->resize(2 * kSide, 2 * kSide);
    EXPECT_TRUE(view->needScale());
    EXPECT_EQ(view->scale(), QSizeF(2, 2));
    EXPECT_EQ(view->bufferSize(), QSizeF(kSide, kSide));
    EXPECT_EQ(view->canvasPoint(QPointF(100, 50)), QPointF(50, 25));
    // 100.5 and 50.5 are ties, so this also shows that canvasPoint rounds like the scale functions
    // above.
    EXPECT_EQ(view->canvasPoint(QPointF(201, 101)), QPointF(100, 50));
    // Going back to the first size must restore a scale of exactly 1, at which points pass through
    // unchanged.
    view->resize(kSide, kSide);
    EXPECT_FALSE(view->needScale());
    EXPECT_EQ(view->scale(), QSizeF(1, 1));
    EXPECT_EQ(view->canvasPoint(QPointF(7, 9)), QPointF(7, 9));
}

// Each row feeds one value in and reads the stored one back. All rows run in order on the same
// view, and the checks after the loop rely on what the rows left behind.
TEST_F(OVDrawViewTest, SettersClampAndPropagate)
{
    // std::function lets a pointer to a member function be called with the view as its first
    // argument, so one loop serves all the setters.
    struct Case {
        const char *name;
        std::function<void(OVDrawView &, float)> set;
        std::function<float(const OVDrawView &)> get;
        float in, stored;
    };
    // Radius is held to 2 through 1280, and opacity to 0 through 1. The row for the distribution
    // count passes 2.7 and expects it back unchanged.
    const std::vector<Case> cases = {
        {"radius low", &OVDrawView::setRadius, &OVDrawView::radius, 1, 2},
        {"radius high", &OVDrawView::setRadius, &OVDrawView::radius, 5000, 1280},
        {"opacity high", &OVDrawView::setOpacity, &OVDrawView::opacity, 1.5f, 1},
        {"opacity low", &OVDrawView::setOpacity, &OVDrawView::opacity, -0.2f, 0},
        {"flow high", &OVDrawView::setFlow, &OVDrawView::flow, 3, 1},
        {"smudge control", &OVDrawView::setSmudgeControlValue, &OVDrawView::smudgeControlValue, 0.5f, 1},
        {"min roundness", &OVDrawView::setMinRoundness, &OVDrawView::minRoundness, 0, 0.01f},
        {"points distance", &OVDrawView::setPointsDistance, &OVDrawView::pointsDistance, 0, 0.01f},
        {"min flow", &OVDrawView::setMinFlow, &OVDrawView::minFlow, -1, 0.0001f},
        {"distribution count", &OVDrawView::setDistributionCount, &OVDrawView::distributionCount, 2.7f, 2.7f},
        {"sub-line radius", &OVDrawView::setSlRadius, &OVDrawView::slRadius, 0.2f, 1},
    };
    for (const Case &c : cases) {
        c.set(*view, c.in);
        EXPECT_FLOAT_EQ(c.get(*view), c.stored) << c.name;
    }
    // The row for minimum roundness sent 0. Both renders must hold the raised value of 0.01, not
    // the raw input.
    EXPECT_FLOAT_EQ(view->extenRender()->minRoundness(), 0.01f);
    EXPECT_FLOAT_EQ(view->smudgeRender()->minRoundness(), 0.01f);
    // The view keeps 2.7, but the render holds a whole number, and the fraction is cut off to give
    // 2.
    EXPECT_EQ(view->extenRender()->distributionCount(), 2u);
    EXPECT_FLOAT_EQ(view->lineParaObj()->pointsDistance, 0.01f);
    // The rows above left the radius at 1280. A value within the range must pass unclamped to the
    // line block, the render and the tip.
    view->setRadius(40);
    EXPECT_FLOAT_EQ(view->lineParaObj()->radius, 40);
    EXPECT_FLOAT_EQ(view->extenRender()->radius(), 40);
    EXPECT_EQ(view->textureImages().first().width(), 40); // the generated tip follows the radius
}

// Type 1 goes with the generated tip and type 0 with pictures handed in. An empty list must not
// switch the type, or the brush would be left without a tip.
TEST_F(OVDrawViewTest, EmptyTipListChangesNothing)
{
    const QList<QImage> before = view->textureImages();
    view->setTextureImages({});
    EXPECT_EQ(view->textureType(), 1);
    EXPECT_EQ(view->textureImages().size(), before.size());
    QImage tip(8, 8, QImage::Format_RGBA8888_Premultiplied);
    tip.fill(Qt::black);
    view->setTextureImages({tip});
    EXPECT_EQ(view->textureType(), 0);
}

// Relation type 2 multiplies the main radius by the relation value, and type 1 adds the value to
// it. The radius is set last in each round, so that the result rests on both settings.
TEST_F(OVDrawViewTest, SubLineRadiusFollowsItsRelation)
{
    view->setSlRadiusRelationType(2);
    view->setRelationValue(0.5f);
    view->setRadius(40);
    // 40 * 0.5 = 20, and the sub-line block must get the same number.
    EXPECT_FLOAT_EQ(view->slRadius(), 20);
    EXPECT_FLOAT_EQ(view->subLineParaObj()->radius, 20);
    view->setSlRadiusRelationType(1);
    view->setRelationValue(-50);
    view->setRadius(40);
    // 40 - 50 = -10, which is raised to the lower limit of 1.
    EXPECT_FLOAT_EQ(view->slRadius(), 1);
    view->setSlRadius(50);
    // The relation also works backwards: under type 1 a direct sub-line radius of 50 against a
    // main radius of 40 stores a relation value of 10.
    EXPECT_FLOAT_EQ(view->relationValue(), 10);
    EXPECT_FLOAT_EQ(view->subLineParaObj()->radius, 50);
}

// Some brush types force a setting off, and returning to type 0 does not bring it back. A caller
// that changes type has to set these switches again.
TEST_F(OVDrawViewTest, SmoothingAndRepeatedRenderingFollowTheBrushType)
{
    view->setBrushType(2);
    // The request comes after the type change, so the setter itself has to respect the type.
    view->setSmoothEnabled(true);
    EXPECT_FALSE(view->lineParaObj()->smoothEnabled);
    EXPECT_FALSE(view->subLineParaObj()->smoothEnabled);
    view->setBrushType(0);
    // Smoothing was on at set-up, yet it stays off after the detour through type 2.
    EXPECT_FALSE(view->lineParaObj()->smoothEnabled);

    view->setRepeatedlyRenderEnabled(true);
    EXPECT_TRUE(view->needRepeatedlyRender());
    // Type 3 clears the flag itself and does not just hide it, which the check after the return to
    // type 0 proves.
    view->setBrushType(3);
    EXPECT_FALSE(view->repeatedlyRenderEnabled());
    view->setBrushType(0);
    EXPECT_FALSE(view->repeatedlyRenderEnabled());
    EXPECT_TRUE(view->isSmudgeType() == false);
}

TEST_F(OVDrawViewTest, ControlTriplesReachBothBlocks)
{
    // Three different numbers are used so that swapped fields would show.
    view->setRadiusControl(LPControlParams{0.5f, 0.25f, 0.75f});
    for (const LPParaObj *block : {view->lineParaObj(), view->subLineParaObj()}) {
        EXPECT_FLOAT_EQ(block->radiusControl.pressure, 0.5f);
        EXPECT_FLOAT_EQ(block->radiusControl.altitude, 0.25f);
        EXPECT_FLOAT_EQ(block->radiusControl.speed, 0.75f);
    }
    // Unlike the control triple, the track number goes to the line block alone.
    view->setTrackNum(3);
    EXPECT_EQ(view->lineParaObj()->trackNum, 3);
    EXPECT_EQ(view->subLineParaObj()->trackNum, 0);
}

TEST_F(OVDrawViewTest, LockAndUnlockChangeNothing)
{
    // The pixels are copied first, since lock and unlock must neither draw nor add an undo step.
    const QByteArray before = pixels();
    view->lock();
    view->unlock();
    EXPECT_EQ(pixels(), before);
    EXPECT_FALSE(view->canUndo());
}

} // namespace
} // namespace strokara::test
