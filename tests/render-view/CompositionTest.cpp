// Stacked output views: the cross-fade is a plain dissolve, alpha is
// applied once, a portrait phone clip shows upright as ffmpeg shows it, and
// a screenshot of two stacked views in a window.

#include "app/render/gpu/TransitionRules.h"
#include "app/render/gpu/VAPixovaPicture.h"
#include "app/render/gpu/VAPixovaView.h"
#include "app/render/gpu/VAPixovaViewWidget.h"
#include "platform/media/MediaFile.h"
#include "platform/media/MediaOrientation.h"
#include "platform/media/MediaProbe.h"
#include "platform/media/VideoFrameReader.h"
#include "tests/media/support/MediaSamples.h"
#include "tests/render-view/ViewTestSupport.h"

#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace render_view_test {
namespace {

using quiblet::test::MediaSamples;

// The outgoing frame's view drawn over the incoming one's, as the preview
// stacks them (source-over of the straight read-backs).
QImage stacked(const QImage &below, const QImage &above)
{
    // Painting happens in premultiplied form, and the result is turned back to straight colour so
    // that callers can compare plain channel values. The fill is needed because a new `QImage`
    // holds uninitialised pixels.
    QImage result(below.size(), QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.drawImage(0, 0, below);
    painter.drawImage(0, 0, above);
    painter.end();
    return result.convertToFormat(QImage::Format_ARGB32);
}

// Alpha is not compared here, so callers that care about it check it themselves.
void expectColor(QRgb pixel, int red, int green, int blue, int tolerance)
{
    EXPECT_NEAR(qRed(pixel), red, tolerance);
    EXPECT_NEAR(qGreen(pixel), green, tolerance);
    EXPECT_NEAR(qBlue(pixel), blue, tolerance);
}

// The two views of a clip pair, set by the transition rules.
struct ClipPair {
    // `create` can give null, so each test checks both views before it calls `apply`. A test that
    // needs another size passes its own two views in place of these defaults.
    std::shared_ptr<VAPixovaView> outgoing = VAPixovaView::create(QSize(32, 32));
    std::shared_ptr<VAPixovaView> incoming = VAPixovaView::create(QSize(32, 32));

    // Both views must be set from the same progress before either is drawn, as the dissolve only
    // adds up when their settings belong together.
    void apply(int type, double progress)
    {
        outgoing->setTransitionType(TransitionRules::preTransitionType(true, true, type, progress));
        outgoing->setAspect(TransitionRules::preAspect(true, true, type, progress));
        incoming->setTransitionType(TransitionRules::nextTransitionType(true, true, type, progress));
        incoming->setAspect(TransitionRules::nextAspect(true, true, type, progress));
    }
};

// At progress 0.25, red keeps 0.75 x 255 = 191 and blue gets 64. If both views were faded, the
// stack at 0.5 would reach an alpha of only 0.5 + 0.5 x 0.5 = 0.75, about 191, which the check for
// 255 catches.
TEST(Composition, CrossFadeIsAPlainDissolve)
{
    ClipPair pair;
    ASSERT_TRUE(pair.outgoing && pair.incoming);
    // (1 - x) red + x blue, without dimming towards the background.
    const std::pair<double, std::array<int, 3>> cases[] = {
        {0.25, {191, 0, 64}}, {0.5, {128, 0, 128}}, {0.75, {64, 0, 191}}};
    for (const auto &[progress, expected] : cases) {
        pair.apply(3, progress);
        const QImage red = drawPicture(pair.outgoing, solidPicture(QSize(32, 32), Qt::red));
        const QImage blue = drawPicture(pair.incoming, solidPicture(QSize(32, 32), Qt::blue));
        // The incoming picture goes below and the outgoing one above; swapping them would change
        // which picture the fade uncovers.
        const QImage result = stacked(blue, red);
        SCOPED_TRACE(progress);
        expectColor(result.pixel(16, 16), expected[0], expected[1], expected[2], 3);
        EXPECT_EQ(qAlpha(result.pixel(16, 16)), 255);
    }
}

// The dissolve against ffmpeg's own blend of the same two pictures:
// blend=all_mode=normal:all_opacity=o gives o top + (1 - o) bottom, so the
// outgoing picture on top at o = 1 - x is (1 - x) A + x B.
TEST(Composition, CrossFadeMatchesFfmpegsBlend)
{
    // Pictures and views share this size, so no scaling blurs the comparison.
    const QSize size(64, 48);
    const QString folder = MediaSamples::folder();
    const QString outgoingFile = folder + QStringLiteral("/dissolve-a.png");
    const QString incomingFile = folder + QStringLiteral("/dissolve-b.png");
    const auto makePicture = [&size](const QString &source, const QString &file) {
        return MediaSamples::ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                     QStringLiteral("%1=size=%2x%3").arg(source).arg(size.width()).arg(size.height()),
                                     QStringLiteral("-frames:v"), QStringLiteral("1"), file});
    };
    ASSERT_TRUE(makePicture(QStringLiteral("testsrc2"), outgoingFile));
    ASSERT_TRUE(makePicture(QStringLiteral("rgbtestsrc"), incomingFile));
    const QImage outgoingPicture(outgoingFile);
    const QImage incomingPicture(incomingFile);
    ASSERT_EQ(outgoingPicture.size(), size);
    ASSERT_EQ(incomingPicture.size(), size);
    ClipPair pair{VAPixovaView::create(size), VAPixovaView::create(size)};
    ASSERT_TRUE(pair.outgoing && pair.incoming);
    for (const double progress : {0.25, 0.5, 0.75}) {
        SCOPED_TRACE(progress);
        // The progress is part of the name, so each step keeps its own file, such as
        // dissolve-0.25.png.
        const QString blendFile = folder + QStringLiteral("/dissolve-%1.png").arg(progress);
        ASSERT_TRUE(MediaSamples::ffmpeg({QStringLiteral("-i"), outgoingFile, QStringLiteral("-i"), incomingFile,
                                          QStringLiteral("-filter_complex"),
                                          QStringLiteral("[0:v][1:v]blend=all_mode=normal:all_opacity=%1")
                                              .arg(1 - progress),
                                          QStringLiteral("-frames:v"), QStringLiteral("1"), blendFile}));
        // Dropping the alpha channel leaves only the colours to compare with ffmpeg's result.
        const QImage expected = QImage(blendFile).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(expected.size(), size);
        pair.apply(3, progress);
        // Read-backs come bottom row first; ffmpeg's pictures top row first.
        const QImage result = stacked(drawPicture(pair.incoming, incomingPicture),
                                      drawPicture(pair.outgoing, outgoingPicture))
                                  .mirrored();
        // Collects the largest channel difference over the whole picture, so a mismatch in colour
        // is reported once per progress and not for each pixel.
        int worst = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const QRgb ours = result.pixel(x, y);
                const QRgb theirs = expected.pixel(x, y);
                EXPECT_EQ(qAlpha(ours), 255);
                worst = std::max({worst, std::abs(qRed(ours) - qRed(theirs)), std::abs(qGreen(ours) - qGreen(theirs)),
                                  std::abs(qBlue(ours) - qBlue(theirs))});
            }
        EXPECT_LE(worst, 2);
    }
}

// Half-transparent red over blue should give 128 red and 127 blue. If the red were multiplied by
// its alpha twice, it would come out near 64.
TEST(Composition, AlphaIsAppliedOnce)
{
    const auto above = VAPixovaView::create(QSize(16, 16));
    const auto below = VAPixovaView::create(QSize(16, 16));
    ASSERT_TRUE(above && below);
    const QImage halfRed = drawPicture(above, solidPicture(QSize(16, 16), QColor(255, 0, 0, 128)));
    // The view hands out straight colour: the picture's own red at half coverage.
    EXPECT_EQ(halfRed.format(), QImage::Format_ARGB32);
    expectColor(halfRed.pixel(8, 8), 255, 0, 0, 2);
    EXPECT_NEAR(qAlpha(halfRed.pixel(8, 8)), 128, 1);
    const QImage result = stacked(drawPicture(below, solidPicture(QSize(16, 16), Qt::blue)), halfRed);
    expectColor(result.pixel(8, 8), 128, 0, 127, 3);
}

// Gives the likeness of two pictures in decibels, where higher means closer. Pictures of different
// sizes score 0, so they fail any positive threshold.
double psnr(const QImage &a, const QImage &b)
{
    if (a.size() != b.size()) return 0;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row);
            const QRgb q = y.pixel(column, row);
            for (const int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)}) sum += d * d;
        }
    }
    // The mean runs over three channels per pixel; alpha was dropped in the conversion.
    const double mse = sum / (3.0 * x.width() * x.height());
    // Identical pictures have no error to divide by, so they get a fixed 99. A mean squared error
    // of about 20.6, or 4.5 steps per channel, gives 35 dB.
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// The first frame of a movie as it is stored, not turned.
QImage storedFirstFrame(const QString &path)
{
    // If the file can't be opened or its first frame can't be decoded, the result is a null image,
    // which the caller has to check.
    auto file = platform::media::MediaFile::open(path);
    if (!file) return {};
    auto reader = platform::media::VideoFrameReader::create(file.take(), 1);
    if (!reader || !(*reader)->decodeNext()) return {};
    return (*reader)->frameImage();
}

TEST(Composition, PortraitPhoneClipShowsUprightAsInTheExport)
{
    // The two quarter turns go opposite ways, so a turn in the wrong direction shows up as well as
    // a missing one.
    for (const int rotation : {90, -90, 180}) {
        SCOPED_TRACE(rotation);
        quiblet::test::VideoRecipe recipe;
        recipe.size = QSize(96, 64);
        recipe.withAudio = false;
        recipe.seconds = 1;
        recipe.rotateTag = rotation;
        const QString path = MediaSamples::video(recipe);
        ASSERT_FALSE(path.isEmpty());
        const auto info = platform::media::MediaProbe::probe(path);
        ASSERT_TRUE(info);
        // The code comes from the rotation probed in the finished file, not from the recipe, so
        // reading the tag is tested too.
        const int code = platform::media::MediaOrientation::codeForRotation(info->rotation);
        const QImage stored = storedFirstFrame(path);
        ASSERT_FALSE(stored.isNull());
        const QImage reference = MediaSamples::referenceFrame(path);
        // The frame enters the chain turned for quarter turns; the view
        // turns the half turn (code 4) in its shader.
        const QImage frame = VAPixovaPicture::uprightFrame(stored, code);
        // A stored frame of 96 x 64 must be 64 x 96 after a quarter turn and keep its size for the
        // half turn.
        ASSERT_EQ(frame.size(), reference.size());
        const auto view = VAPixovaView::create(reference.size());
        ASSERT_TRUE(view);
        view->setInterfaceOrientation(code);
        // The read-back has its bottom row first, so it is flipped top to bottom before it is
        // compared with the reference.
        const QImage shown = drawPicture(view, frame).mirrored(false, true);
        EXPECT_GE(psnr(shown, reference), 35.0);
    }
}

TEST(Composition, ScreenshotOfTwoStackedViewsAtHalfCrossFade)
{
    QWidget window;
    window.resize(160, 120);
    window.setAutoFillBackground(true);
    ClipPair pair;
    ASSERT_TRUE(pair.outgoing && pair.incoming);
    pair.apply(3, 0.5);
    // Below first: sibling widgets paint in creation order.
    auto *incoming = new VAPixovaViewWidget(pair.incoming, &window);
    auto *outgoing = new VAPixovaViewWidget(pair.outgoing, &window);
    for (QWidget *widget : {static_cast<QWidget *>(incoming), static_cast<QWidget *>(outgoing)})
        widget->setGeometry(0, 0, 160, 120);
    window.show();
    // The views start at 32 x 32. Drawing waits until the outgoing one has taken on the widget's
    // width, which may be more than 160 pixels on a scaled display.
    MediaSamples::waitUntil([&] { return pair.outgoing->sizeInPixels().width() >= 160; });
    // The pictures are 4:3 like the 160 x 120 widgets, so they match their shape.
    drawPicture(pair.incoming, solidPicture(QSize(64, 48), Qt::blue));
    drawPicture(pair.outgoing, solidPicture(QSize(64, 48), Qt::red));
    // Lets the event loop run so that pending paints can happen before the window is grabbed.
    MediaSamples::spin(100);
    const QImage screenshot = window.grab().toImage();
    const QString file = MediaSamples::folder() + QStringLiteral("/stacked-cross-fade.png");
    ASSERT_TRUE(screenshot.save(file));
    ASSERT_TRUE(QImage(file).size().isValid());
    // The centre is taken from the screenshot's own size, so it also holds where the display scale
    // makes the grab larger than the window.
    const int x = screenshot.width() / 2;
    const int y = screenshot.height() / 2;
    // Half red over full blue gives 128, 0, 128, the same mix as in the read-back test at progress
    // 0.5.
    expectColor(screenshot.pixel(x, y), 128, 0, 128, 3);
}

} // namespace
} // namespace render_view_test
