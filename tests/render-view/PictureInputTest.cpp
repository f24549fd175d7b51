// The context-bound picture input: the upload path by pixel layout,
// smoothing, one pass at a time, and the picture's orientation in a view.

#include "app/render/gpu/VAPixovaPicture.h"
#include "app/render/gpu/VAPixovaView.h"
#include "platform/gpu/PixovaFilter.h"
#include "platform/gpu/PixovaOpenGLContext.h"
#include "platform/media/MediaOrientation.h"
#include "tests/render-view/ViewTestSupport.h"

#include "platform/gpu/ProcessingQueue.h"

#include <QtCore/QSemaphore>

#include <gtest/gtest.h>

namespace render_view_test {
namespace {

TEST(PictureInput, UploadPathByPixelLayout)
{
    struct Case {
        QImage::Format format;
        GLenum upload;
        bool redrawn;
    };
    const Case cases[] = {
        {QImage::Format_ARGB32, GL_BGRA, false},
        {QImage::Format_ARGB32_Premultiplied, GL_BGRA, false},
        {QImage::Format_RGB32, GL_BGRA, false},
        {QImage::Format_RGBA8888, GL_RGBA, false},
        {QImage::Format_RGBA8888_Premultiplied, GL_RGBA, false},
        {QImage::Format_RGBX8888, GL_RGBA, false},
        {QImage::Format_RGB888, GL_BGRA, true},
        {QImage::Format_Grayscale8, GL_BGRA, true},
        {QImage::Format_RGB16, GL_BGRA, true},
    };
    const auto view = VAPixovaView::create(QSize(4, 4));
    ASSERT_TRUE(view);
    for (const Case &row : cases) {
        SCOPED_TRACE(int(row.format));
        // The picture starts out white and opaque, so converting it to any of these layouts, even
        // the ones without alpha or colour, leaves it white.
        const QImage picture = solidPicture(QSize(4, 4), QColor(255, 255, 255)).convertToFormat(row.format);
        // Smoothing stays off because a smoothed picture is redrawn as well, and wasRedrawn()
        // would then no longer tell which layouts need it. RGB888, Grayscale8 and RGB16 are
        // redrawn and go up as GL_BGRA; the six four-byte layouts go up in their own channel
        // order.
        const auto input = std::make_shared<VAPixovaPicture>(picture, false, view->openGLContext());
        EXPECT_EQ(input->uploadFormat(), row.upload);
        EXPECT_EQ(input->wasRedrawn(), row.redrawn);
        EXPECT_EQ(input->textureSize(), QSize(4, 4));
        // Every path shows the same white.
        EXPECT_EQ(drawPicture(view, picture).pixel(2, 2), qRgb(255, 255, 255));
    }
}

TEST(PictureInput, ColoursSurviveEachLayout)
{
    const auto view = VAPixovaView::create(QSize(2, 1));
    ASSERT_TRUE(view);
    QImage picture(2, 1, QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgba(200, 40, 10, 255));
    // The half-transparent pixel shows whether colour and alpha stay in step. Blue is expected
    // back as 220, not as the premultiplied 220 x 128 / 255 = 110; the tolerances below take up
    // eight-bit rounding.
    picture.setPixel(1, 0, qRgba(10, 90, 220, 128));
    for (const QImage::Format format : {QImage::Format_ARGB32, QImage::Format_RGBA8888, QImage::Format_RGB888}) {
        const QImage drawn = drawPicture(view, picture.convertToFormat(format));
        EXPECT_EQ(drawn.pixel(0, 0), qRgba(200, 40, 10, 255)) << int(format);
        // RGB888 stores no alpha, so the second pixel cannot come back half transparent; only the
        // opaque pixel is compared for that layout.
        if (format != QImage::Format_RGB888) {
            const QRgb half = drawn.pixel(1, 0);
            EXPECT_NEAR(qBlue(half), 220, 2) << int(format);
            EXPECT_NEAR(qAlpha(half), 128, 1) << int(format);
        }
    }
}

TEST(PictureInput, SmoothingPadsToPowersOfTwo)
{
    const auto context = platform::gpu::PixovaOpenGLContext::create();
    ASSERT_TRUE(context);
    // Only sizes are checked, so the picture's pixels are left unset. Each side is padded by
    // itself, 3000 to 4096 and 1000 to 1024, while pictureSize() keeps the size before padding.
    const auto input = std::make_shared<VAPixovaPicture>(QImage(3000, 1000, QImage::Format_ARGB32), true, context);
    EXPECT_EQ(input->pictureSize(), QSize(3000, 1000));
    EXPECT_EQ(input->textureSize(), QSize(4096, 1024));
    EXPECT_TRUE(input->wasRedrawn());
    // Neither 300 nor 100 is a power of two, so an unchanged texture size shows that the padding
    // belongs to smoothing alone.
    const auto plain = std::make_shared<VAPixovaPicture>(QImage(300, 100, QImage::Format_ARGB32), false, context);
    EXPECT_EQ(plain->textureSize(), QSize(300, 100));
}

TEST(PictureInput, ASmoothedPictureShowsAtItsOwnProportions)
{
    const auto view = VAPixovaView::create(QSize(60, 60));
    ASSERT_TRUE(view);
    const auto input = std::make_shared<VAPixovaPicture>(solidPicture(QSize(30, 10), Qt::green), true,
                                                         view->openGLContext());
    input->addTarget(view);
    QSemaphore drawn;
    // A refused request must end the test here, since its handler would never release the
    // semaphore and the acquire below would wait forever.
    ASSERT_TRUE(input->processImageWithCompletionHandler([&drawn] { drawn.release(); }));
    drawn.acquire();
    // The view must be told the picture's own size; the padded texture's size would fit the frame
    // with other proportions than 3 to 1.
    EXPECT_EQ(view->inputImageSize(), QSizeF(30, 10));
    // Fitted: the frame covers the whole width and a third of the height
    // (laid from the bottom edge without an offset).
    const QImage image = view->cgImage();
    // Fitting 30 x 10 into 60 x 60 doubles it to 60 x 20. Row 0 of the read-back is the bottom, so
    // row 5 lies in the frame and row 40 in the clear part above it.
    EXPECT_EQ(image.pixel(30, 5), qRgb(0, 255, 0));
    EXPECT_EQ(qAlpha(image.pixel(30, 40)), 0);
}

TEST(PictureInput, ASecondRequestWhileBusyIsRefused)
{
    const auto view = VAPixovaView::create(QSize(8, 8));
    ASSERT_TRUE(view);
    const auto input = std::make_shared<VAPixovaPicture>(solidPicture(QSize(8, 8), Qt::red), false,
                                                         view->openGLContext());
    input->addTarget(view);
    // The handler uses both semaphores by reference from the processing queue, so the test may not
    // return before finished has been acquired.
    QSemaphore gate;
    QSemaphore finished;
    // The first pass is held on the processing queue until the gate opens.
    ASSERT_TRUE(input->processImageWithCompletionHandler([&] {
        gate.acquire();
        finished.release();
    }));
    int calls = 0;
    // This request has to come before the gate opens. Otherwise the first pass could end first and
    // the second request would rightly be accepted.
    EXPECT_FALSE(input->processImageWithCompletionHandler([&calls] { ++calls; }));
    gate.release();
    finished.acquire();
    QSemaphore again;
    EXPECT_TRUE(input->processImageWithCompletionHandler([&again] { again.release(); }));
    again.acquire();
    // Counted only after a later pass has completed, so that a refused handler which had been
    // queued instead of dropped would have had time to run.
    EXPECT_EQ(calls, 0);
}

TEST(PictureInput, TopRowShowsAtTheTopAndOnlyQuarterTurnsTurnAtInput)
{
    const auto view = VAPixovaView::create(QSize(1, 2));
    ASSERT_TRUE(view);
    QImage picture(1, 2, QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgb(255, 0, 0));
    picture.setPixel(0, 1, qRgb(0, 0, 255));
    // The read-back's first row is the view's bottom row.
    QImage drawn = drawPicture(view, picture);
    // Red is the picture's top row and belongs at the view's top, which is row 1 of this two-row
    // read-back.
    EXPECT_EQ(drawn.pixel(0, 1), qRgb(255, 0, 0));
    EXPECT_EQ(drawn.pixel(0, 0), qRgb(0, 0, 255));
    // A half turn is done by the view while drawing, so the same picture now shows blue at the
    // top. This is why uprightFrame() below leaves Down alone.
    view->setInterfaceOrientation(platform::media::MediaOrientation::Down);
    drawn = drawPicture(view, picture);
    EXPECT_EQ(drawn.pixel(0, 1), qRgb(0, 0, 255));

    using platform::media::MediaOrientation;
    for (const int code : {int(MediaOrientation::Up), int(MediaOrientation::Down), int(MediaOrientation::Unknown)})
        EXPECT_EQ(VAPixovaPicture::uprightFrame(picture, code), picture) << code;
    // Quarter turns swap the sides, 1 x 2 becoming 2 x 1. Only the size is compared, so these
    // checks do not tell Left from Right.
    for (const int code : {int(MediaOrientation::Right), int(MediaOrientation::Left)})
        EXPECT_EQ(VAPixovaPicture::uprightFrame(picture, code).size(), QSize(2, 1)) << code;
}

TEST(PictureInput, AnOffscreenViewKeepsItsLastFrameUntilHandedOver)
{
    const auto view = VAPixovaView::create(QSize(6, 4));
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->hasSuperview());
    EXPECT_EQ(view->sizeInPixels(), QSizeF(6, 4));
    // Before the first draw there is no frame, and asking for one gives a null image.
    EXPECT_TRUE(view->cgImage().isNull());
    drawPicture(view, solidPicture(QSize(3, 2), Qt::yellow));
    // The frame has the view's size, not the picture's 3 x 2. Both have the proportions 3 to 2, so
    // yellow fills the view and the pixel read below lies within it.
    EXPECT_EQ(view->cgImage().size(), QSize(6, 4));
    // This call takes the frame out of the view, whereas cgImage() above only looked at it. After
    // it both ways of asking return null until the next draw.
    const QImage handed = view->imageFromCurrentFramebufferWithOrientation();
    EXPECT_EQ(handed.pixel(3, 2), qRgb(255, 255, 0));
    // The second call without a draw in between finds no frame.
    EXPECT_TRUE(view->imageFromCurrentFramebufferWithOrientation().isNull());
    EXPECT_TRUE(view->cgImage().isNull());
}

TEST(PictureInput, EveryCapturedPassIsAnnouncedFirst)
{
    // Each read announces its pass, so the captured frame is held out of
    // the pool until it is read, pass after pass.
    const auto context = platform::gpu::PixovaOpenGLContext::create();
    ASSERT_TRUE(context);
    const auto input = std::make_shared<VAPixovaPicture>(solidPicture(QSize(8, 8), QColor(10, 200, 30)), false, context);
    const auto filter = std::make_shared<platform::gpu::PixovaFilter>();
    filter->setOpenGLContext(context);
    input->addTarget(filter);
    // Several passes are needed because only the second and later ones run after an earlier frame
    // has been captured and let go.
    for (int pass = 0; pass < 3; ++pass) {
        const QImage captured = input->processAndCapture(*filter);
        // Stops at a missing capture, so that pixel() is not asked of a null image.
        ASSERT_EQ(captured.size(), QSize(8, 8)) << pass;
        EXPECT_EQ(captured.pixel(4, 4), qRgb(10, 200, 30)) << pass;
    }
}

// The read-back (bottom row first) and the shown picture (upright) are
// one frame in two orders, whichever of them is asked for first and however
// often.
TEST(PictureInput, TheShownPictureIsTheReadBackTurnedUpright)
{
    const auto view = VAPixovaView::create(QSize(6, 4));
    ASSERT_TRUE(view);
    QImage picture(6, 4, QImage::Format_ARGB32);
    // Red grows by 40 per column and green by 60 per row, so no two pixels are alike and a flip or
    // shift in either direction breaks the comparison.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) picture.setPixel(x, y, qRgb(40 * x, 60 * y, 200));
    const QImage readBack = drawPicture(view, picture);
    ASSERT_EQ(readBack.size(), QSize(6, 4));
    const QImage shown = view->shownImage();
    // QImage compares images of different formats as unequal, so the shown one is first brought to
    // the picture's format.
    EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32), picture);
    EXPECT_EQ(view->shownImage(), shown);
    // Asked for after the upright picture, and twice at that: turning the frame for showing must
    // not alter the stored read-back.
    EXPECT_EQ(view->cgImage(), readBack);
    EXPECT_EQ(readBack, picture.mirrored());
    // The hand-over also gives the bottom row first, even though the upright picture was made
    // before it. It takes the frame, so shownImage() is null afterwards.
    EXPECT_EQ(view->imageFromCurrentFramebufferWithOrientation(), readBack);
    EXPECT_TRUE(view->shownImage().isNull());
    // Handed over before anything showed it.
    ASSERT_FALSE(drawPicture(view, picture).isNull());
    EXPECT_EQ(view->imageFromCurrentFramebufferWithOrientation(), readBack);
}

// Readying a transition changes nothing that shows; the view then
// switches to it and draws with it as without readying.
TEST(PictureInput, ReadyingATransitionLeavesTheShownFrameAsItIs)
{
    const auto view = VAPixovaView::create(QSize(8, 8));
    ASSERT_TRUE(view);
    const QImage before = drawPicture(view, solidPicture(QSize(8, 8), QColor(200, 100, 40)));
    ASSERT_FALSE(before.isNull());
    // Types 3 and 9 have shaders of their own; 0, 12 and -1 do not, and readying those must do no
    // harm either.
    for (const int type : {3, 9, 0, 12, -1}) view->prepareTransitionType(type);
    // The empty block waits its turn on the processing queue, so that preparation queued there is
    // done before the frame is compared.
    platform::gpu::performOnProcessingQueueSync([] {});
    EXPECT_EQ(view->cgImage(), before);
    EXPECT_EQ(view->transitionType(), 0u);
    view->setTransitionType(3);
    view->setAspect(0.5);
    redrawAndWait(*view);
    // At progress 0.5 the cross-fade keeps half of the frame. Premultiplied red falls with alpha,
    // from 200 / 255 to about 0.392, within one and a half eight-bit steps.
    const Color weakened = premultipliedAt(view->cgImage(), 4, 4);
    EXPECT_NEAR(weakened[0], 0.5 * 200 / 255.0, 1.5 / 255);
    EXPECT_NEAR(weakened[3], 0.5, 1.5 / 255);
}

} // namespace
} // namespace render_view_test
