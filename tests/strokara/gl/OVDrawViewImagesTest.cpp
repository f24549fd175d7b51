// The canvas view's pictures: reading back, stamping, pixel blocks, and a
// screenshot of a painted canvas for a visual check.

#include "tests/strokara/gl/OVDrawViewFixture.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>

#include <cmath>

namespace strokara::test {
namespace {

using OVDrawViewImagesTest = OVDrawViewFixture;

// Four different quarters make a flip, a mirroring or a swap of channels visible. The side must be
// even, or a strip at the right and bottom would stay transparent.
QImage quarters(int side)
{
    QImage picture(side, side, QImage::Format_RGBA8888_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.fillRect(0, 0, side / 2, side / 2, QColor(255, 0, 0));
    painter.fillRect(side / 2, 0, side / 2, side / 2, QColor(0, 255, 0));
    painter.fillRect(0, side / 2, side / 2, side / 2, QColor(0, 0, 255));
    painter.fillRect(side / 2, side / 2, side / 2, side / 2, QColor(128, 128, 128, 128));
    return picture;
}

// QImage treats images of different formats as unequal, so both sides of a comparison are brought
// to the same one.
QImage asRGBA(const QImage &image) { return image.convertToFormat(QImage::Format_RGBA8888_Premultiplied); }

TEST_F(OVDrawViewImagesTest, AStampedPictureReadsBackUprightAndExact)
{
    view->setAutoMark(true);
    const QImage picture = quarters(kSide);
    // The view is now 192 wide over a canvas of 96, so view rectangles shrink by half. The full
    // view rectangle still maps to exactly 96 by 96 canvas pixels, which is why the picture can
    // come back unchanged.
    view->resize(2 * kSide, 2 * kSide); // view rectangles are converted
    view->drawImage(picture, QRectF(view->rect()));
    EXPECT_TRUE(view->canUndo());
    EXPECT_EQ(asRGBA(view->image()), picture);
    // A view rectangle of 96 by 96 covers 48 by 48 canvas pixels, which is the red quarter alone.
    EXPECT_EQ(asRGBA(view->imageWithRect(QRectF(0, 0, kSide, kSide))), picture.copy(0, 0, kSide / 2, kSide / 2));
    // Maps to a canvas rectangle from 48 to 144, past the edge at 96. The result is a null image,
    // not a cropped one.
    EXPECT_TRUE(view->imageWithRect(QRectF(kSide, kSide, 2 * kSide, 2 * kSide)).isNull());
    EXPECT_TRUE(view->imageWithRect(QRectF(0, 0, 1, 1)).isNull()); // half a canvas pixel
}

TEST_F(OVDrawViewImagesTest, SetReplacesAndDrawBlends)
{
    QImage base(kSide, kSide, QImage::Format_RGBA8888_Premultiplied);
    base.fill(QColor(0, 0, 255));
    QImage half(kSide / 2, kSide / 2, QImage::Format_RGBA8888_Premultiplied);
    half.fill(QColor(255, 0, 0, 128));
    const QRectF middle(kSide / 4, kSide / 4, kSide / 2, kSide / 2);

    view->setImage(base, QRectF(view->rect()));
    view->setImage(half, middle);
    // The half-transparent red comes back with its own alpha, so the blue below was replaced. The
    // pixel at (2, 2) lies outside the middle, which begins at 24, and keeps the base colour.
    EXPECT_EQ(asRGBA(view->imageWithRect(middle)), half);
    EXPECT_EQ(asRGBA(view->image()).pixel(2, 2), asRGBA(base).pixel(2, 2));

    // The base is laid down again because the replacing call left a translucent hole in the
    // middle.
    view->setImage(base, QRectF(view->rect()));
    view->drawImage(half, middle);
    const QColor blended = asRGBA(view->image()).pixelColor(kSide / 2, kSide / 2);
    EXPECT_EQ(blended.alpha(), 255);
    // Red at alpha 128 over opaque blue gives red 128 and blue 255 * 127 / 255 = 127, with alpha
    // back at 255. The tolerance of 2 allows for rounding in the blend.
    EXPECT_NEAR(blended.red(), 128, 2);
    EXPECT_NEAR(blended.blue(), 127, 2);
}

TEST_F(OVDrawViewImagesTest, PixelBlocksRoundTripAndRestoresMarkNoStep)
{
    view->setAutoMark(true);
    view->drawImage(quarters(kSide), QRectF(view->rect()));
    const QByteArray before = pixels();
    QByteArray read(kSide * kSide * 4, '\0');
    // readData must deliver the same bytes in the same row order as the buffer read behind
    // pixels(), or the block could not be handed back unchanged.
    view->readData(read.data(), QRectF(view->rect()));
    EXPECT_EQ(read, before);

    view->clear();
    EXPECT_EQ(paintedPixels(pixels()), 0);
    const bool wasEdited = view->edited();
    // The trailing true marks a restore: the pixels change, but the edited state must stay as it
    // was just before the call.
    view->setData(read.constData(), QSizeF(kSide, kSide), QRectF(0, 0, kSide, kSide), true);
    EXPECT_EQ(pixels(), before);
    EXPECT_EQ(view->edited(), wasEdited);

    // A block stamped as an ordinary edit is a new undo step.
    view->clear();
    view->drawData(read.constData(), QSizeF(kSide, kSide), QRectF(view->rect()));
    EXPECT_EQ(pixels(), before);
    // Undo has to return to the cleared canvas, not to the picture before it, which shows that the
    // stamp made a step of its own.
    ASSERT_TRUE(view->undo().has_value());
    EXPECT_EQ(paintedPixels(pixels()), 0);
}

TEST_F(OVDrawViewImagesTest, RestoringAndEmptyStampsLeaveTheHistoryAlone)
{
    view->setAutoMark(true);
    EXPECT_FALSE(view->edited());
    // Automatic marking is on, yet a stamp flagged as a restore leaves neither an undo step nor an
    // edited canvas.
    view->drawImage(quarters(kSide), QRectF(view->rect()), true);
    EXPECT_FALSE(view->canUndo());
    EXPECT_FALSE(view->edited());
    const QByteArray before = pixels();
    // Three kinds of empty input, a zero size, a null image and a null data pointer, must change
    // no pixel and add no step.
    view->drawImage(quarters(kSide), QSizeF(0, 0), QPointF(10, 10), 0);
    view->drawImage(QImage(), QRectF(view->rect()));
    view->setData(nullptr, QSizeF(4, 4), QRectF(0, 0, 4, 4));
    EXPECT_EQ(pixels(), before);
    EXPECT_FALSE(view->canUndo());
}

TEST_F(OVDrawViewImagesTest, TheGlobalScissorLimitsABlockRestore)
{
    // Taken before anything is painted, so writing this block back acts as an eraser wherever the
    // scissor lets it through.
    const QByteArray blank = pixels();
    QImage red(kSide, kSide, QImage::Format_RGBA8888_Premultiplied);
    red.fill(QColor(255, 0, 0));
    view->setImage(red, QRectF(view->rect()));
    view->setGlobalScissor(true);
    view->setNeglectTextureUpdate(true);
    // Covers columns 8 to 31 and rows 16 to 47, counted from the top. The samples below take two
    // opposite corners inside and the pixels just beyond the left, right and bottom edges. Counted
    // from the bottom it would cover rows 48 to 79, and (8, 16) would stay red.
    view->setScissorRect(QRectF(8, 16, 24, 32));
    view->setData(blank.constData(), QSizeF(kSide, kSide), QRectF(0, 0, kSide, kSide), true);
    view->setGlobalScissor(false);
    view->setNeglectTextureUpdate(false);
    const QImage picture = asRGBA(view->image());
    EXPECT_EQ(qAlpha(picture.pixel(8, 16)), 0);
    EXPECT_EQ(qAlpha(picture.pixel(31, 47)), 0);
    EXPECT_EQ(qAlpha(picture.pixel(32, 47)), 255);
    EXPECT_EQ(qAlpha(picture.pixel(7, 16)), 255);
    EXPECT_EQ(qAlpha(picture.pixel(8, 48)), 255);
}

TEST_F(OVDrawViewImagesTest, AScreenshotOfAPaintedCanvas)
{
    view = OVDrawView::create(QSizeF(320, 200));
    ASSERT_NE(view, nullptr);
    view->show();
    QImage background(320, 200, QImage::Format_RGBA8888_Premultiplied);
    background.fill(QColor(250, 246, 236));
    view->drawImage(background, QRectF(view->rect()));
    const QColor colours[] = {QColor(200, 30, 30), QColor(30, 90, 200), QColor(20, 150, 60)};
    for (int s = 0; s < 3; ++s) {
        view->setRenderColor(colours[s]);
        // The strokes get radii 6, 12 and 18 and run along rows 50, 100 and 150, each with a wave
        // of up to 20 pixels and x from 30 to 280.
        view->setRadius(6 + 6 * s);
        QPoint p(30, 50 + 50 * s);
        QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, p);
        for (int i = 0; i < 26; ++i) {
            p = QPoint(30 + 10 * i, 50 + 50 * s + int(20 * std::sin(i / 3.0)));
            QTest::mouseMove(view.get(), p);
        }
        QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, p);
    }
    // Doubling the view also doubles the rows in the screenshot. Red, at 50 plus or minus 26,
    // lands near 48 to 152, and green, at 150 plus or minus 38, near 224 to 376. Each overlaps its
    // own outer third but stays out of the opposite one.
    view->resize(640, 400); // shown stretched, upright
    const QImage shot = view->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(640, 400));
    // Upright: the red stroke lies in the upper third, the green one in the lower.
    const auto countIn = [&shot](int top, int bottom, auto isColour) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < shot.width(); ++x) n += isColour(shot.pixelColor(x, y)) ? 1 : 0;
        return n;
    };
    // The limits leave room for soft edges yet exclude the rest: the blue stroke has too little
    // red for one test and, at 90, too little green for the other, and the pale background is too
    // bright for both.
    const auto isRed = [](QColor c) { return c.red() > 150 && c.green() < 100 && c.blue() < 100; };
    const auto isGreen = [](QColor c) { return c.green() > 100 && c.red() < 100 && c.blue() < 120; };
    EXPECT_GT(countIn(0, 134, isRed), 100);
    EXPECT_EQ(countIn(267, 400, isRed), 0);
    EXPECT_GT(countIn(267, 400, isGreen), 100);
    EXPECT_EQ(countIn(0, 134, isGreen), 0);

    // The folder and its contents are deleted at the end of the test, so a copy to keep has to be
    // made before that.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("canvas-shot.png"));
    ASSERT_TRUE(shot.save(path));
    // For a look by eye: QUIBLET_CANVAS_SHOT names where a copy goes.
    const QString copy = qEnvironmentVariable("QUIBLET_CANVAS_SHOT");
    if (!copy.isEmpty()) {
        // QFile::copy does not overwrite, so an older picture has to go first. The result of the
        // removal is ignored, since there may be none.
        QFile::remove(copy);
        EXPECT_TRUE(QFile::copy(path, copy));
    }
}

} // namespace
} // namespace strokara::test
