// Every transition type drawn by the output view: a few pixels per type
// worked out by hand from the shader's formula on a picture of one colour,
// and probes of a smooth picture against the CPU evaluation of the same
// formulas at three progress values. The frame's place in the view is
// worked out here by hand, never by the view's geometry code. The shader
// files themselves are checked by the glslang test of all shader files.

#include "app/render/gpu/VAPixovaView.h"
#include "tests/render-view/TransitionReference.h"
#include "tests/render-view/ViewTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace render_view_test {
namespace {

// The test view: 48 x 32 pixels showing a square picture fitted into it
// (a 32 x 32 frame: scal (2/3, 1)) and moved by a sixth of the width to
// the middle, so the frame covers x 8 .. 40 and the full height.
constexpr QSize kViewSize(48, 32);
constexpr int kTypeCount = 12;
const QPointF kCentre(1.0 / 6.0, 0.0);
const QRectF kFrame(8, 0, 32, 32);
const QSizeF kScal(2.0 / 3.0, 1.0);

std::shared_ptr<VAPixovaView> centredView()
{
    const auto view = VAPixovaView::create(kViewSize);
    if (view) view->setCenterAspect(kCentre);
    return view;
}

struct HandPixel {
    QPoint at; // from the view's bottom left
    std::array<int, 4> rgba; // premultiplied, 0 .. 255
};

struct HandRow {
    int type;
    double progress;
    std::vector<HandPixel> pixels;
};

void PrintTo(const HandRow &row, std::ostream *out) { *out << "type " << row.type << " at " << row.progress; }

// The picture is one opaque colour C = (204, 102, 51); each value below is
// the shader's formula worked by hand for that colour. The pixel centres
// are at x + 0.5, y + 0.5. Outside the frame (x < 8 or x >= 40) the view
// is transparent unless the formula adds light of its own.
const std::vector<HandRow> &handRows()
{
    static const std::vector<HandRow> rows = {
        // None: C inside the frame, nothing outside; its edges at x 8 and 40.
        {0, 0.5,
         {{{20, 16}, {204, 102, 51, 255}},
          {{8, 16}, {204, 102, 51, 255}},
          {{39, 16}, {204, 102, 51, 255}},
          {{7, 16}, {0, 0, 0, 0}},
          {{40, 16}, {0, 0, 0, 0}},
          {{44, 30}, {0, 0, 0, 0}}}},
        // Into white: min(c + 0.5 a, a) per colour.
        {1, 0.5, {{{20, 16}, {255, 230, 179, 255}}, {{3, 16}, {0, 0, 0, 0}}}},
        // Into black: max(c - 0.5 a, 0).
        {2, 0.5, {{{20, 16}, {77, 0, 0, 255}}, {{3, 16}, {0, 0, 0, 0}}}},
        // Cross-fade: the frame weakened by 1 - 0.5.
        {3, 0.5, {{{20, 16}, {102, 51, 26, 128}}, {{3, 16}, {0, 0, 0, 0}}}},
        // Iris: d = |f - (24, 16)| / |(24 / (2/3), 16 / 1)| = |f - (24, 16)| / 39.40;
        // d > 0.5 shows C, 0.4 .. 0.5 the ramp (d / 0.5 - 0.8) x 5, below nothing.
        // (9, 1): d = 0.520 -> C; (36, 28): d = 0.449 -> 0.487 C; (24, 16): d = 0.018 -> 0.
        {4, 0.5, {{{9, 1}, {204, 102, 51, 255}}, {{36, 28}, {99, 50, 25, 124}}, {{24, 16}, {0, 0, 0, 0}}}},
        // Wipe from the right: x = f.x / 48, e = 0.5; x > e nothing, 0.4 .. 0.5
        // (1 - x / e) x 5: (21.5 / 48 = 0.448) -> 0.521 C; x = 0.219 -> C.
        {5, 0.5, {{{30, 16}, {0, 0, 0, 0}}, {{21, 16}, {106, 53, 27, 133}}, {{10, 16}, {204, 102, 51, 255}}}},
        // Wipe from the left: x > 0.5 C, 0.4 .. 0.5 (x / 0.5 - 0.8) x 5 -> 0.479 C, below nothing.
        {6, 0.5, {{{30, 16}, {204, 102, 51, 255}}, {{21, 16}, {98, 49, 24, 122}}, {{10, 16}, {0, 0, 0, 0}}}},
        // The blurs at progress 1/8: a = (14 / 8)^2 = 3.0625, three steps
        // each way. Every sample of a one-colour picture is C, so the sum is
        // C x T with T = (1 - r) + (r / m)(3a - 3), m = (a + 2)(a + 1) / 2 =
        // 10.283, r = 1 - (a + 1) / m = 0.605: T = 0.759; then opaque white
        // fills 1 - T: 0.759 C + 0.241 = (216, 139, 100, 255).
        {7, 0.125, {{{20, 16}, {216, 139, 100, 255}}, {{3, 16}, {0, 0, 0, 0}}}},
        {8, 0.125, {{{20, 16}, {216, 139, 100, 255}}, {{3, 16}, {0, 0, 0, 0}}}},
        // Cross zoom: the same sum along a direction that turns about the
        // frame's middle (clamped samples are C too).
        {9, 0.125, {{{12, 6}, {216, 139, 100, 255}}, {{36, 26}, {216, 139, 100, 255}}, {{3, 16}, {0, 0, 0, 0}}}},
        // Spotlight at 0.15: spot 2, centre (0.8, 0.0) in the frame's
        // fractions (1, 2/3) -> (38.4, 5.33) pixels, radius r = sqrt(0.5) =
        // 0.707 of |(48 x 0.3 / 1, 32 x 0.3 / (2/3))| = 20.36. Inside it white;
        // elsewhere 0.354 white + 0.646 c, outside the frame too.
        {10, 0.15, {{{38, 5}, {255, 255, 255, 255}}, {{9, 28}, {222, 156, 123, 255}}, {{2, 16}, {90, 90, 90, 90}}}},
        // Clock wipe at 0.5: the left half of the frame (u < 0.5) shows C, the right half nothing.
        {11, 0.5, {{{12, 16}, {204, 102, 51, 255}}, {{36, 16}, {0, 0, 0, 0}}, {{3, 16}, {0, 0, 0, 0}}}},
    };
    return rows;
}

class HandDerivedPixels : public testing::TestWithParam<HandRow> {};

TEST_P(HandDerivedPixels, MatchTheFormulaOnOneColour)
{
    const HandRow &row = GetParam();
    const auto view = centredView();
    ASSERT_TRUE(view);
    view->setTransitionType(row.type);
    view->setAspect(row.progress);
    const QImage drawn = drawPicture(view, solidPicture(QSize(16, 16), QColor(204, 102, 51)));
    ASSERT_EQ(drawn.size(), kViewSize);
    for (const HandPixel &pixel : row.pixels) {
        const Color gpu = premultipliedAt(drawn, pixel.at.x(), pixel.at.y());
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(gpu[size_t(i)] * 255, pixel.rgba[size_t(i)], 3)
                << "pixel " << pixel.at.x() << "," << pixel.at.y() << " channel " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryType, HandDerivedPixels, testing::ValuesIn(handRows()),
                         [](const auto &row) { return "Type" + std::to_string(row.param.type); });

// A smooth, partly transparent picture (premultiplied), so that sampling
// differences between the GPU and the reference stay small.
QImage gradientPicture()
{
    QImage image(16, 16, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const int alpha = 255 - 6 * y;
            const int red = 40 + 12 * x;
            const int green = 200 - 8 * y;
            const int blue = 60 + 5 * (x + y);
            image.setPixel(x, y, qRgba(red * alpha / 255, green * alpha / 255, blue * alpha / 255, alpha));
        }
    }
    return image;
}

bool withinRange(double value, double low, double high, double tolerance)
{
    return value >= low - tolerance && value <= high + tolerance;
}

TEST(TransitionShaders, EveryTypeMatchesTheReferenceAtThreeProgressValues)
{
    const auto view = centredView();
    ASSERT_TRUE(view);
    TransitionInputs inputs;
    inputs.texture = gradientPicture();
    inputs.coordSize = QSizeF(kViewSize);
    inputs.frame = kFrame;
    inputs.scal = kScal;
    // Probes inside the frame, at its edges and outside it.
    const QPoint probes[] = {{24, 16}, {10, 5}, {36, 26}, {3, 16}, {44, 30}, {30, 10}, {20, 28}};
    for (int type = 0; type < kTypeCount; ++type) {
        view->setTransitionType(type);
        EXPECT_EQ(view->hasTransitionProgram(), type != 0) << type;
        for (const double progress : {0.15, 0.5, 0.85}) {
            view->setAspect(progress);
            const QImage drawn = drawPicture(view, inputs.texture);
            ASSERT_EQ(drawn.size(), kViewSize);
            inputs.type = type;
            inputs.progress = progress;
            for (const QPoint probe : probes) {
                const Color gpu = premultipliedAt(drawn, probe.x(), probe.y());
                // The reference around the pixel centre, so that pixels on an
                // edge of a formula accept either side.
                Color low{1, 1, 1, 1};
                Color high{0, 0, 0, 0};
                for (const QPointF shift : {QPointF(0, 0), QPointF(-0.3, -0.3), QPointF(0.3, 0.3), QPointF(-0.3, 0.3),
                                            QPointF(0.3, -0.3)}) {
                    const Color cpu = evaluateTransition(inputs, QPointF(probe) + QPointF(0.5, 0.5) + shift);
                    for (int i = 0; i < 4; ++i) {
                        low[i] = std::min(low[i], std::clamp(cpu[i], 0.0, 1.0));
                        high[i] = std::max(high[i], std::clamp(cpu[i], 0.0, 1.0));
                    }
                }
                for (int i = 0; i < 4; ++i) {
                    EXPECT_TRUE(withinRange(gpu[i], low[i], high[i], 4.0 / 255))
                        << "type " << type << " progress " << progress << " pixel " << probe.x() << "," << probe.y()
                        << " channel " << i << ": " << gpu[i] * 255 << " not in " << low[i] * 255 << " .. "
                        << high[i] * 255;
                }
            }
        }
    }
}

TEST(TransitionShaders, UnknownTypesDrawWithTheDisplayShader)
{
    EXPECT_EQ(VAPixovaView::fragmentShaderStringForTransitionType(12),
              VAPixovaView::fragmentShaderStringForTransitionType(0));
    EXPECT_EQ(VAPixovaView::fragmentShaderStringForTransitionType(-3),
              VAPixovaView::fragmentShaderStringForTransitionType(0));
    for (int type = 1; type < kTypeCount; ++type) {
        const QString source = VAPixovaView::fragmentShaderStringForTransitionType(type);
        EXPECT_FALSE(source.isEmpty()) << type;
        EXPECT_NE(source, VAPixovaView::fragmentShaderStringForTransitionType(0)) << type;
        for (const char *uniform : {"coordSize", "aspectValue", "aspectCount", "blurRadius", "interfaceOrientation",
                                    "bgColor", "scal", "centerAspect", "scalAspect", "rotateImage", "isProcessImage"})
            EXPECT_TRUE(source.contains(QLatin1String(uniform))) << type << " " << uniform;
    }
}

TEST(TransitionShaders, AFinishedTransitionDrawsThePlainFrame)
{
    const auto view = VAPixovaView::create(QSize(8, 8));
    ASSERT_TRUE(view);
    view->setTransitionType(2);
    view->setAspect(1.0);
    const QImage plain = drawPicture(view, solidPicture(QSize(8, 8), QColor(200, 100, 50)));
    EXPECT_EQ(plain.pixel(4, 4), qRgb(200, 100, 50));
    view->setAspect(0.5);
    const QImage darker = drawPicture(view, solidPicture(QSize(8, 8), QColor(200, 100, 50)));
    EXPECT_NEAR(qRed(darker.pixel(4, 4)), 200 - 128, 2);
    EXPECT_EQ(qGreen(darker.pixel(4, 4)), 0);
}

} // namespace
} // namespace render_view_test
