// The box of a source over the preview: its frame and content at a time,
// the picture placement a track view hands its output view, and the alpha.

#include "app/model/sources/OVImageSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/sources/OVVideoSource.h"
#include "app/render/ItemBox.h"

#include <gtest/gtest.h>

namespace {

QVariantMap valueKey(double time, double value)
{
    return {{QStringLiteral("time"), time}, {QStringLiteral("value"), value}};
}
QVariantMap pointKey(double time, QPointF point)
{
    return {{QStringLiteral("time"), time}, {QStringLiteral("point"), point}};
}

// A 640 x 360 project shown at half size in a canvas at (20, 30).
const QRectF kCanvas(20, 30, 320, 180);
constexpr float kScale = 0.5f;

void expectRect(const QRectF &got, const QRectF &expected)
{
    EXPECT_NEAR(got.x(), expected.x(), 1e-9);
    EXPECT_NEAR(got.y(), expected.y(), 1e-9);
    EXPECT_NEAR(got.width(), expected.width(), 1e-9);
    EXPECT_NEAR(got.height(), expected.height(), 1e-9);
}

TEST(ItemBox, TrackClipBoxAndPicturePlacement)
{
    struct Row {
        const char *what;
        QRectF baseFrame;
        QRectF content, frame;
        QPointF centerAspect;
        double scaleAspect;
    };
    const Row rows[] = {
        {"the whole frame fills the canvas", QRectF(0, 0, 640, 360), QRectF(0, 0, 320, 180), QRectF(12, 22, 336, 196),
         QPointF(0, 0), 1.0},
        {"a quarter placed up and right", QRectF(160, 90, 320, 180), QRectF(80, 45, 160, 90),
         QRectF(92, 67, 176, 106), QPointF(0.25, -0.25), 0.5},
        {"wider than tall", QRectF(100, 50, 200, 100), QRectF(50, 25, 100, 50), QRectF(62, 47, 116, 66),
         QPointF(50.0 / 320, -25.0 / 180), 100.0 / 320},
        {"taller than wide", QRectF(0, 0, 90, 360), QRectF(0, 0, 45, 180), QRectF(12, 22, 61, 196), QPointF(0, 0), 1.0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const auto clip = OVVideoSource::init();
        clip->setBaseFrame(row.baseFrame);
        const ItemBox box = ItemBox::placeAt(*clip, 0, kCanvas, kScale);
        expectRect(box.content, row.content);
        expectRect(box.frame, row.frame);
        EXPECT_NEAR(box.centerAspect(kCanvas.size()).x(), row.centerAspect.x(), 1e-12);
        EXPECT_NEAR(box.centerAspect(kCanvas.size()).y(), row.centerAspect.y(), 1e-12);
        EXPECT_NEAR(box.scaleAspect(kCanvas.size()), row.scaleAspect, 1e-12);
        EXPECT_FALSE(box.turns);
        // The content is the frame less its margin, relative to the canvas.
        expectRect(box.frame.adjusted(8, 8, -8, -8).translated(-kCanvas.topLeft()), box.content);
    }
}

TEST(ItemBox, KeyframesCountFromTheKeyframeStart)
{
    // A track clip counts from its running start (9 s), not its stored
    // start (10 s): at 10 s it is 1 s into its keyframes.
    const auto clip = OVVideoSource::init();
    clip->setStartTime(10);
    clip->setTranstionStartTime(9);
    clip->setBaseFrame(QRectF(0, 0, 200, 100));
    clip->parameter()->setPositionArray({pointKey(0, QPointF(0, 0)), pointKey(2, QPointF(100, 50))});
    clip->parameter()->setOpacityAry({valueKey(0, 0), valueKey(2, 1)});
    clip->parameter()->setRotateArray({valueKey(0, 0), valueKey(2, 90)});
    const ItemBox box = ItemBox::placeAt(*clip, 10, kCanvas, kScale);
    expectRect(box.content, QRectF(25, 12.5, 100, 50));
    EXPECT_NEAR(box.opacity, 0.5, 1e-9);
    EXPECT_NEAR(box.alpha(false), 0.5, 1e-9);
    EXPECT_EQ(box.alpha(true), 0.0);
    EXPECT_NEAR(box.angle, 45, 1e-9);
    EXPECT_FALSE(box.turns); // a track clip's box is never turned

    // An annotation counts from its start and turns.
    const auto picture = OVImageSource::init();
    picture->setStartTime(10);
    picture->setTranstionStartTime(9);
    picture->setBaseFrame(QRectF(0, 0, 200, 100));
    picture->parameter()->setRotateArray({valueKey(0, 0), valueKey(2, 90)});
    const ItemBox turned = ItemBox::placeAt(*picture, 10, kCanvas, kScale);
    EXPECT_NEAR(turned.angle, 0, 1e-9);
    EXPECT_TRUE(turned.turns);
}

TEST(ItemBox, AnchorMovesTheBoxAndIsScaled)
{
    const auto clip = OVVideoSource::init();
    clip->setBaseFrame(QRectF(100, 50, 200, 100));
    clip->parameter()->setAnchorPoint(QPointF(10, 20));
    const ItemBox box = ItemBox::placeAt(*clip, 0, kCanvas, kScale);
    EXPECT_EQ(box.anchorPoint, QPointF(5, 10));
    expectRect(box.content, QRectF(45, 15, 100, 50));
}

TEST(ItemBox, WidgetFramesAreFlippedOnce)
{
    const auto clip = OVVideoSource::init();
    clip->setBaseFrame(QRectF(100, 50, 200, 100));
    const ItemBox box = ItemBox::placeAt(*clip, 0, kCanvas, kScale);
    // A preview 400 points high: the box's top edge at 47 + 66 = 113 from
    // the bottom is 287 from the top.
    expectRect(box.widgetFrame(400), QRectF(62, 287, 116, 66));
    expectRect(ItemBox::flipped(box.widgetFrame(400), 400), box.frame);
}

TEST(ItemBox, EmptyCanvasGivesNoPlacement)
{
    const auto clip = OVVideoSource::init();
    clip->setBaseFrame(QRectF(100, 50, 200, 100));
    const ItemBox box = ItemBox::placeAt(*clip, 0, QRectF(), kScale);
    EXPECT_EQ(box.centerAspect(QSizeF()), QPointF(0, 0));
    EXPECT_EQ(box.scaleAspect(QSizeF(0, 100)), 0.0);
}

} // namespace
