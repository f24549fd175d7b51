// The canvas view with whole brushes: the shipped brush files, the reset,
// and the eraser.

#include "tests/strokara/gl/OVDrawViewFixture.h"
#include "tests/support/TestPaths.h"

namespace strokara::test {
namespace {

using OVDrawViewBrushTest = OVDrawViewFixture;

// The name is the brush's folder under BrushConfig; the file inside is called the same for each
// brush.
QString brushPath(const char *name)
{
    return quiblet::test::sourcePath(QStringLiteral("resources/BrushConfig/%1/brush_parameters.obr")).arg(QLatin1String(name));
}

TEST_F(OVDrawViewBrushTest, EveryShippedBrushLoadsAndPaints)
{
    for (const char *name : {"brush01", "brush02", "brush03", "pen", "eraser"}) {
        SCOPED_TRACE(name);
        // A new view per brush keeps the strokes, parameters and undo steps of one brush from
        // affecting the next.
        view = OVDrawView::create(QSizeF(kSide, kSide));
        ASSERT_NE(view, nullptr);
        view->setAutoMark(true);
        view->setRenderColor(QColor(20, 40, 200));
        QImage grey(kSide, kSide, QImage::Format_RGBA8888_Premultiplied);
        // On opaque mid grey a brush can show itself either by changing colour or, like the
        // eraser, by lowering alpha.
        grey.fill(QColor(128, 128, 128, 255));
        view->setImage(grey, QRectF(view->rect()));
        const QByteArray before = pixels();
        EXPECT_TRUE(view->resetWithOBRPath(brushPath(name)));
        EXPECT_EQ(view->renderColor(), QColor(20, 40, 200)); // a brush keeps the colour
        // Set after the load, so the stroke does not depend on a radius from the file. Twelve
        // steps of 7 from x = 8 end at 92, still inside the 96 pixel canvas.
        view->setRadius(12);
        mouseStroke(QPointF(8, 48), 12, QPointF(7, 0));
        EXPECT_NE(pixels(), before) << "the brush changed nothing";
        EXPECT_TRUE(view->canUndo());
    }
}

// The stroke runs along row 48 with radius 16, so it reaches roughly rows 32 to 64. Rows 8 and 90
// lie outside and must stay opaque, while the centre only has to fall below half alpha.
TEST_F(OVDrawViewBrushTest, TheEraserErasesAPaintedArea)
{
    QImage red(kSide, kSide, QImage::Format_RGBA8888_Premultiplied);
    red.fill(QColor(255, 0, 0));
    view->setImage(red, QRectF(view->rect()));
    ASSERT_TRUE(view->resetWithOBRPath(brushPath("eraser")));
    view->setRadius(16);
    view->setOpacity(1);
    mouseStroke(QPointF(8, 48), 12, QPointF(7, 0));
    const QImage picture = view->image().convertToFormat(QImage::Format_RGBA8888);
    EXPECT_LT(picture.pixelColor(48, 48).alpha(), 128);
    EXPECT_EQ(picture.pixelColor(48, 8).alpha(), 255);
    EXPECT_EQ(picture.pixelColor(48, 90).alpha(), 255);
}

TEST_F(OVDrawViewBrushTest, AMissingFileLeavesTheBrushAlone)
{
    // A radius set by hand reveals a partial reset: both failing calls must return false and leave
    // 20 in place.
    view->setRadius(20);
    EXPECT_FALSE(view->resetWithOBRPath(QStringLiteral("/nonexistent/brush_parameters.obr")));
    EXPECT_FALSE(view->resetWithParams(std::nullopt, 200));
    EXPECT_FLOAT_EQ(view->radius(), 20);
    view->resetParams();
    EXPECT_EQ(view->blendType(), 1);
}

} // namespace
} // namespace strokara::test
