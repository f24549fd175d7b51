// When a picture view's drawing stands for a draw it has not made: a move
// alone, with the frame inside the view before and after, shifts the drawn
// image by whole pixels (y down); any other change, a frame cut off by the
// view's edge, a transition shader or a video needs a draw.

#include "app/render/gpu/PixovaFrameShift.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>

namespace {

using DrawSettings = VAPixovaView::DrawSettings;

// A picture at half size in a 100 x 50 view, its frame at x 20..70 and
// y 5..30 (GL window coordinates, from the bottom).
DrawSettings picture()
{
    DrawSettings settings;
    settings.isProcessImage = true;
    settings.aspect = 1;
    settings.pixels = QSize(100, 50);
    settings.imageVertices = {-1, -1, 1, -1, -1, 1, 1, 1};
    settings.scalAspect = QPointF(0.5, 0.5);
    settings.centerAspect = QPointF(0.2, -0.1);
    return settings;
}

TEST(FrameShift, OnlyAMoveInsideTheViewShiftsTheDrawing)
{
    struct Case {
        const char *what;
        // Changes the drawn settings and the wanted ones (a copy of the drawn).
        std::function<void(DrawSettings &drawn, DrawSettings &wanted)> change;
        std::optional<QPoint> shift;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"nothing changed", [](DrawSettings &, DrawSettings &) {}, QPoint(0, 0)},
        // 10 pixels right and up in GL: up is minus in the image's rows.
        {"moved right and up", [](DrawSettings &, DrawSettings &w) { w.centerAspect = {0.3, -0.3}; }, QPoint(10, -10)},
        {"moved left and down", [](DrawSettings &, DrawSettings &w) { w.centerAspect = {0.1, -0.04}; }, QPoint(-10, 3)},
        {"a fraction of a pixel rounds", [](DrawSettings &, DrawSettings &w) { w.centerAspect = {0.234, -0.146}; },
         QPoint(3, -2)},
        {"the drawn frame a pixel in from the edge",
         [](DrawSettings &d, DrawSettings &w) {
             d.centerAspect = {0.015625, -0.1};
             w.centerAspect = {0.4, -0.1};
         },
         QPoint(38, 0)},
        {"a transition that has ended",
         [](DrawSettings &d, DrawSettings &w) {
             d.transitionType = w.transitionType = 3;
             w.centerAspect = {0.3, -0.1};
         },
         QPoint(10, 0)},
        {"moved over the right edge", [](DrawSettings &, DrawSettings &w) { w.centerAspect = {0.6, -0.1}; },
         std::nullopt},
        {"moved to the edge", [](DrawSettings &, DrawSettings &w) { w.centerAspect = {0, -0.1}; }, std::nullopt},
        {"drawn cut off at the bottom", [](DrawSettings &d, DrawSettings &) { d.centerAspect = {0.2, 0.05}; },
         std::nullopt},
        {"zoomed", [](DrawSettings &, DrawSettings &w) { w.scalAspect = {0.6, 0.6}; }, std::nullopt},
        {"moved and zoomed",
         [](DrawSettings &, DrawSettings &w) {
             w.centerAspect = {0.3, -0.1};
             w.scalAspect = {0.4, 0.4};
         },
         std::nullopt},
        {"another view size", [](DrawSettings &, DrawSettings &w) { w.pixels = QSize(100, 60); }, std::nullopt},
        {"turned", [](DrawSettings &, DrawSettings &w) { w.inputRotation = 3; }, std::nullopt},
        {"another transition progress", [](DrawSettings &, DrawSettings &w) { w.aspect = 0.5; }, std::nullopt},
        {"a transition running",
         [](DrawSettings &d, DrawSettings &w) {
             d.transitionType = w.transitionType = 3;
             d.aspect = w.aspect = 0.5;
         },
         std::nullopt},
        {"a video", [](DrawSettings &d, DrawSettings &w) { d.isProcessImage = w.isProcessImage = false; },
         std::nullopt},
        {"no number", [nan](DrawSettings &, DrawSettings &w) { w.centerAspect = {nan, -0.1}; }, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DrawSettings drawn = picture();
        DrawSettings wanted = drawn;
        c.change(drawn, wanted);
        EXPECT_EQ(PixovaFrameShift::between(drawn, wanted), c.shift);
    }
}

TEST(FrameShift, APictureIsPaintedOnlyOverItsFramePixels)
{
    // framePixels (19, 4, 52, 27) from the bottom: rows 19..45 from the top.
    EXPECT_EQ(PixovaFrameShift::paintedPixels(picture()), QRect(19, 19, 52, 27));
    DrawSettings cut = picture();
    cut.centerAspect = {0.8, -0.1};
    EXPECT_EQ(PixovaFrameShift::paintedPixels(cut), QRect(79, 19, 21, 27));
    // A transition shader or a video may draw anywhere in the view.
    DrawSettings fading = picture();
    fading.transitionType = 2;
    fading.aspect = 0.5;
    EXPECT_EQ(PixovaFrameShift::paintedPixels(fading), std::nullopt);
    DrawSettings video = picture();
    video.isProcessImage = false;
    EXPECT_EQ(PixovaFrameShift::paintedPixels(video), std::nullopt);
}

} // namespace
