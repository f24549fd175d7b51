// Every stock filter against a CPU evaluation of the formula written above
// its shader, on a 16 by 16 picture of premultiplied colour, within 2/255.

#include "tests/platform/gpu/GpuTestSupport.h"

#include "platform/gpu/PixovaContext.h"
#include "platform/gpu/PixovaFilter.h"
#include "platform/gpu/PixovaPicture.h"
#include "platform/gpu/filters/PixovaAlphaBlendFilter.h"
#include "platform/gpu/filters/PixovaBrightnessFilter.h"
#include "platform/gpu/filters/PixovaColorMatrixFilter.h"
#include "platform/gpu/filters/PixovaContrastFilter.h"
#include "platform/gpu/filters/PixovaCropFilter.h"
#include "platform/gpu/filters/PixovaExposureFilter.h"
#include "platform/gpu/filters/PixovaGrayscaleFilter.h"
#include "platform/gpu/filters/PixovaHSBFilter.h"
#include "platform/gpu/filters/PixovaHueFilter.h"
#include "platform/gpu/filters/PixovaLookupFilter.h"
#include "platform/gpu/filters/PixovaSaturationFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace platform::gpu::test {
namespace {

using Rgb = std::array<double, 3>;

// Applies a colour function to the premultiplied colour and clamps it to [0, alpha].
Pixel clampedTo(const Rgb &rgb, double alpha)
{
    // In premultiplied colour no component may exceed alpha: with alpha 0.5, a red of 0.7 is cut
    // to 0.5, which is full red at half coverage.
    return {std::clamp(rgb[0], 0.0, alpha), std::clamp(rgb[1], 0.0, alpha), std::clamp(rgb[2], 0.0, alpha), alpha};
}

// The matrix is stored row by row, so m[0] to m[2] make the new red. Alpha takes no part.
Rgb timesMatrix(const PixovaColorMatrixFilter::Matrix &m, const Pixel &p)
{
    return {m[0] * p[0] + m[1] * p[1] + m[2] * p[2], m[3] * p[0] + m[4] * p[1] + m[5] * p[2],
            m[6] * p[0] + m[7] * p[1] + m[8] * p[2]};
}

// The weights add up to 1, so a grey keeps its value. The sum is linear, so it may be taken on
// premultiplied colour directly.
double luminance(const Pixel &p) { return 0.2125 * p[0] + 0.7154 * p[1] + 0.0721 * p[2]; }

// Turns the colour into one brightness and two colour axes, rotates those two by the angle and
// converts back. Brightness y is left alone by the rotation, and greys have almost nothing on the
// two axes, so they hardly change.
Pixel hueRotated(const Pixel &p, double degrees)
{
    const double t = degrees * std::numbers::pi / 180.0;
    const double y = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
    const double i = 0.595716 * p[0] - 0.274453 * p[1] - 0.321263 * p[2];
    const double q = 0.211456 * p[0] - 0.522591 * p[1] + 0.31135 * p[2];
    const double i2 = i * std::cos(t) + q * std::sin(t);
    const double q2 = q * std::cos(t) - i * std::sin(t);
    return clampedTo({y + 0.9563 * i2 + 0.6210 * q2, y - 0.2721 * i2 - 0.6474 * q2, y - 1.1070 * i2 + 1.7046 * q2}, p[3]);
}

// The lookup table of the test: (r, g, b) -> (g, b, 1 - r), so a table read
// with its axes or tiles mixed up gives other colours.
Rgb tableColour(double r, double g, double b) { return {g, b, 1.0 - r}; }

// The 512 by 512 table is 8 by 8 tiles of 64 by 64 pixels: red runs along x in a tile, green along
// y, and blue is the tile number, counted row by row. Pixel (70, 130) lies in tile 2 * 8 + 1 = 17
// and stands for red 6/63, green 2/63 and blue 17/63.
QImage lookupTable()
{
    QImage table(512, 512, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            const int tile = (y / 64) * 8 + x / 64;
            const Rgb c = tableColour((x % 64) / 63.0, (y % 64) / 63.0, tile / 63.0);
            table.setPixelColor(x, y, QColor::fromRgbF(float(c[0]), float(c[1]), float(c[2])));
        }
    return table;
}

// The table's pixels are 8-bit: the mapped colour is the table colour of the
// unpremultiplied input, as read from 8-bit entries, premultiplied again.
Pixel lookedUp(const Pixel &p)
{
    // A clear pixel has no colour to recover, and the division below would be by zero.
    if (p[3] == 0.0) return {0, 0, 0, 0};
    const Rgb c = tableColour(p[0] / p[3], p[1] / p[3], p[2] / p[3]);
    // Premultiplied again with the input's alpha, which the lookup leaves as it was.
    return {c[0] * p[3], c[1] * p[3], c[2] * p[3], p[3]};
}

// One row of the table test. The stages are built by a function, so the filters come into being
// only when the row runs; the expected colour is asked for by output pixel, not input pixel.
struct Case {
    const char *name;
    std::function<std::vector<PixovaPipelineStage>()> make;
    std::function<Pixel(int x, int y)> expected;
    // Only the crop changes this. Its region on 16 by 16 pixels is 0.5 * 16 = 8 wide and 0.75 * 16
    // = 12 high, starting at column 0.25 * 16 = 4 and row 0.125 * 16 = 2, hence the offsets in its
    // expected function.
    QSize outputSize = QSize(16, 16);
};

// Second inputs of two-input filters, kept alive for the render.
std::vector<std::shared_ptr<PixovaPicture>> &secondInputs()
{
    // Static, so the pictures outlive the function that builds a row's stages; the test empties
    // the list when it is done.
    static std::vector<std::shared_ptr<PixovaPicture>> pictures;
    return pictures;
}

template <typename Filter>
std::shared_ptr<Filter> withSecondInput(std::shared_ptr<Filter> filter, const QImage &second)
{
    // The filter works where its chain will: the capture context.
    filter->setOpenGLContext(captureContext());
    const auto picture = std::make_shared<PixovaPicture>(second, captureContext());
    // Texture index 1 is the second input; index 0 stays free for the picture renderThrough sends
    // in.
    picture->addTarget(filter, 1);
    // The second input has to be there before the main picture runs: the filter renders only once
    // it has both, and the capture would otherwise find no frame.
    processAndWait(*picture);
    secondInputs().push_back(picture);
    return filter;
}

// Pairs each filter setting with the same formula worked out on the CPU. The helpers below keep
// the rows short, and what the returned functions need is captured by value, because they are
// called after this function has returned.
std::vector<Case> cases()
{
    const QImage in = testPicture();
    const QImage over = overlayPicture();
    const auto p = [in](int x, int y) { return pixelAt(in, x, y); };
    // Turns a function of one colour into a function of a pixel position, for filters that look at
    // no neighbours.
    const auto map = [p](auto function) { return [p, function](int x, int y) { return function(p(x, y)); }; };
    // Wraps a maker of one filter into a maker of a chain with that one stage, giving a new filter
    // at each call.
    const auto single = [](auto make) { return [make]() { return std::vector<PixovaPipelineStage>{make()}; }; };

    // Follows the order of the calls on the filter in the HSB row: hue first, then saturation,
    // then brightness, each new matrix going in as the first argument. The expected colour is
    // clamped once, after the combined matrix, and not between the steps.
    PixovaColorMatrixFilter::Matrix hsbSky = PixovaHSBFilter::hueRotation(-20);
    hsbSky = PixovaHSBFilter::product(PixovaHSBFilter::saturationMatrix(1.2), hsbSky);
    hsbSky = PixovaHSBFilter::product(PixovaColorMatrixFilter::Matrix{0.95, 0, 0, 0, 0.95, 0, 0, 0, 0.95}, hsbSky);
    // The matrix is not symmetric, so reading it by columns would give other colours. The last two
    // rows add up to 1.2, so bright pixels go beyond alpha and reach the clamp.
    const PixovaColorMatrixFilter::Matrix swirl{0.2, 0.7, 0.1, 0.5, 0.1, 0.6, 0.9, 0.0, 0.3};

    return {
        {"pass-through", single([] { return std::make_shared<PixovaFilter>(); }), p},
        {"brightness +0.3", single([] {
             auto f = std::make_shared<PixovaBrightnessFilter>();
             // The offset is scaled by alpha in the expected colour: adding 0.3 to the plain
             // colour c / a and premultiplying again gives c + 0.3 * a.
             f->setBrightness(0.3f);
             return f;
         }),
         map([](Pixel c) { return clampedTo({c[0] + 0.3 * c[3], c[1] + 0.3 * c[3], c[2] + 0.3 * c[3]}, c[3]); })},
        {"brightness -0.4", single([] {
             auto f = std::make_shared<PixovaBrightnessFilter>();
             f->setBrightness(-0.4f);
             return f;
         }),
         map([](Pixel c) { return clampedTo({c[0] - 0.4 * c[3], c[1] - 0.4 * c[3], c[2] - 0.4 * c[3]}, c[3]); })},
        {"contrast 1.5", single([] {
             auto f = std::make_shared<PixovaContrastFilter>();
             f->setContrast(1.5f);
             return f;
         }),
         map([](Pixel c) {
             // Contrast turns around mid-grey, which is half of alpha in premultiplied colour.
             // With alpha 0.8 a component of 0.4 stays put, while 0.5 becomes 0.1 * 1.5 + 0.4 =
             // 0.55.
             const double g = 0.5 * c[3];
             return clampedTo({(c[0] - g) * 1.5 + g, (c[1] - g) * 1.5 + g, (c[2] - g) * 1.5 + g}, c[3]);
         })},
        {"contrast 0.7", single([] {
             auto f = std::make_shared<PixovaContrastFilter>();
             f->setContrast(0.7f);
             return f;
         }),
         map([](Pixel c) {
             // Below 1 the components move towards mid-grey, so the clamp changes nothing here.
             const double g = 0.5 * c[3];
             return clampedTo({(c[0] - g) * 0.7 + g, (c[1] - g) * 0.7 + g, (c[2] - g) * 0.7 + g}, c[3]);
         })},
        {"exposure +0.7", single([] {
             auto f = std::make_shared<PixovaExposureFilter>();
             f->setExposure(0.7f);
             return f;
         }),
         map([](Pixel c) {
             // One unit of exposure doubles the light, so 0.7 multiplies by about 1.62 and bright
             // components run into alpha.
             const double k = std::pow(2.0, 0.7);
             return clampedTo({c[0] * k, c[1] * k, c[2] * k}, c[3]);
         })},
        {"exposure -0.4", single([] {
             auto f = std::make_shared<PixovaExposureFilter>();
             f->setExposure(-0.4f);
             return f;
         }),
         map([](Pixel c) {
             // A negative exposure darkens, here to about 0.76 of the input, and the result stays
             // below alpha by itself.
             const double k = std::pow(2.0, -0.4);
             return clampedTo({c[0] * k, c[1] * k, c[2] * k}, c[3]);
         })},
        {"saturation 1.5", single([] {
             auto f = std::make_shared<PixovaSaturationFilter>();
             f->setSaturation(1.5f);
             return f;
         }),
         map([](Pixel c) {
             // Moves each component away from the luminance: 1 would leave it alone, and 1.5 makes
             // its distance half as large again, which can pass 0 or alpha.
             const double l = luminance(c);
             return clampedTo({l + (c[0] - l) * 1.5, l + (c[1] - l) * 1.5, l + (c[2] - l) * 1.5}, c[3]);
         })},
        {"saturation 0", single([] {
             auto f = std::make_shared<PixovaSaturationFilter>();
             // At 0 the distance from the luminance vanishes, so the formula comes down to plain
             // grey, the same as the grayscale row expects.
             f->setSaturation(0.0f);
             return f;
         }),
         map([](Pixel c) { return clampedTo({luminance(c), luminance(c), luminance(c)}, c[3]); })},
        {"hue 90", single([] {
             auto f = std::make_shared<PixovaHueFilter>();
             f->setHue(90.0f);
             return f;
         }),
         map([](Pixel c) { return hueRotated(c, 90.0); })},
        {"hue -20", single([] {
             auto f = std::make_shared<PixovaHueFilter>();
             // A negative angle turns the other way, so together with the row for 90 a wrong sign
             // of the sine terms would show.
             f->setHue(-20.0f);
             return f;
         }),
         map([](Pixel c) { return hueRotated(c, -20.0); })},
        {"grayscale", single([] { return std::make_shared<PixovaGrayscaleFilter>(); }),
         map([](Pixel c) { return Pixel{luminance(c), luminance(c), luminance(c), c[3]}; })},
        {"HSB hue -20, saturation 1.2, brightness 0.95", single([] {
             auto f = std::make_shared<PixovaHSBFilter>();
             // These calls build up one matrix inside the filter, which the expected colour takes
             // from hsbSky.
             f->rotateHue(-20);
             f->adjustSaturation(1.2);
             f->adjustBrightness(0.95);
             return f;
         }),
         map([hsbSky](Pixel c) { return clampedTo(timesMatrix(hsbSky, c), c[3]); })},
        {"HSB saturation 1.7 after a reset", single([] {
             auto f = std::make_shared<PixovaHSBFilter>();
             // Must leave no trace. The expected matrix has the saturation only, so a brightness
             // that survived reset() would make the result five times too dark.
             f->adjustBrightness(0.2);
             f->reset();
             f->adjustSaturation(1.7);
             return f;
         }),
         map([](Pixel c) { return clampedTo(timesMatrix(PixovaHSBFilter::saturationMatrix(1.7), c), c[3]); })},
        {"colour matrix at intensity 0.5", single([swirl] {
             auto f = std::make_shared<PixovaColorMatrixFilter>();
             f->setColorMatrix(swirl);
             // Half intensity is the mean of the matrix result and the input, and the expected
             // colour is clamped after the mixing, not before.
             f->setIntensity(0.5f);
             return f;
         }),
         map([swirl](Pixel c) {
             const Rgb m = timesMatrix(swirl, c);
             return clampedTo({0.5 * m[0] + 0.5 * c[0], 0.5 * m[1] + 0.5 * c[1], 0.5 * m[2] + 0.5 * c[2]}, c[3]);
         })},
        {"crop of the region (0.25, 0.125, 0.5, 0.75)",
         single([] { return std::make_shared<PixovaCropFilter>(QRectF(0.25, 0.125, 0.5, 0.75)); }),
         [p](int x, int y) { return p(x + 4, y + 2); }, QSize(8, 12)},
        {"lookup", [] { return std::vector<PixovaPipelineStage>{withSecondInput(std::make_shared<PixovaLookupFilter>(), lookupTable())}; },
         map([](Pixel c) { return lookedUp(c); })},
        {"alpha blend at mix 0.6",
         [over] {
             auto f = std::make_shared<PixovaAlphaBlendFilter>();
             // The mix scales the overlay's coverage, so where the overlay is opaque, 0.4 of the
             // base still shows through.
             f->setMix(0.6f);
             return std::vector<PixovaPipelineStage>{withSecondInput(f, over)};
         },
         [p, over](int x, int y) {
             const Pixel base = p(x, y);
             const Pixel top = pixelAt(over, x, y);
             Pixel out{};
             // Alpha goes through the same formula as the colours. For an overlay alpha of 0.5 the
             // base keeps 1 - 0.6 * 0.5 = 0.7 of its value. The sum cannot exceed 1, so no clamp
             // is needed.
             for (size_t c = 0; c < 4; ++c) out[c] = 0.6 * top[c] + (1.0 - 0.6 * top[3]) * base[c];
             return out;
         }},
        {"brightness then contrast", [] {
             auto b = std::make_shared<PixovaBrightnessFilter>();
             b->setBrightness(0.1f);
             auto c = std::make_shared<PixovaContrastFilter>();
             c->setContrast(1.2f);
             // The order of the stages matters: the contrast works on colours that the brightness
             // has already raised and clamped.
             return std::vector<PixovaPipelineStage>{b, c};
         },
         map([](Pixel c) {
             const Pixel b = clampedTo({c[0] + 0.1 * c[3], c[1] + 0.1 * c[3], c[2] + 0.1 * c[3]}, c[3]);
             // The brightened frame is stored with 8 bits between the filters.
             Pixel q{};
             for (size_t i = 0; i < 4; ++i) q[i] = std::round(b[i] * 255.0) / 255.0;
             // Mid-grey is taken from the stored frame's alpha, since that frame is what the
             // second filter sees.
             const double g = 0.5 * q[3];
             return clampedTo({(q[0] - g) * 1.2 + g, (q[1] - g) * 1.2 + g, (q[2] - g) * 1.2 + g}, q[3]);
         })},
    };
}

TEST(StockFilters, EachFilterMatchesItsFormula)
{
    ASSERT_TRUE(captureContext()) << "no OpenGL 3.2 core context (run under xvfb-run on Mesa)";
    const QImage picture = testPicture();
    for (const Case &row : cases()) {
        SCOPED_TRACE(row.name);
        // No context is passed, so the chain runs in the capture context, the same one in which
        // withSecondInput has placed the second picture.
        const QImage image = renderThrough(picture, row.make());
        ASSERT_FALSE(image.isNull());
        // A size other than the row's gives kSizeMismatch, far above 2, so a wrong output size
        // fails here too.
        EXPECT_LE(largestDifference(image, row.outputSize.width(), row.outputSize.height(), row.expected), 2);
    }
    // Lets go of the second pictures here, not when the static list is destroyed at program exit.
    secondInputs().clear();
}

TEST(StockFilters, ATwoInputFilterWaitsForBothInputs)
{
    ContextTarget view;
    ASSERT_TRUE(view.openGLContext()) << "no OpenGL 3.2 core context (run under xvfb-run on Mesa)";
    const auto blend = std::make_shared<PixovaAlphaBlendFilter>();
    // The view is a local variable and must not be deleted by the chain, hence the empty deleter.
    blend->addTarget(std::shared_ptr<PixovaInput>(&view, [](PixovaInput *) {}));
    const auto base = std::make_shared<PixovaPicture>(testPicture());
    base->addTarget(blend, 0);
    processAndWait(*base);
    // The base alone reaches the filter, but nothing is drawn until texture index 1 has a frame as
    // well.
    EXPECT_EQ(view.frameCount(), 0);
    const auto overlay = std::make_shared<PixovaPicture>(overlayPicture());
    overlay->addTarget(blend, 1);
    processAndWait(*overlay);
    EXPECT_EQ(view.frameCount(), 1);
    // Both inputs are still pictures: each new pass of either renders again.
    processAndWait(*base);
    // The overlay was not processed again, so its earlier frame must still count as present for
    // this render.
    EXPECT_EQ(view.frameCount(), 2);
    // Removes the view from the filter before the view goes out of scope.
    blend->removeAllTargets();
}

} // namespace
} // namespace platform::gpu::test
