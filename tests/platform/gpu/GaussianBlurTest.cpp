// The Gaussian blur: shaders switched only when the rounded radius
// changes, both passes rebuilt at a rebind, and the result against a CPU
// blur of the same weights.

#include "tests/platform/gpu/GpuTestSupport.h"

#include "platform/gpu/PixovaContext.h"
#include "platform/gpu/PixovaGLProgram.h"
#include "platform/gpu/PixovaGaussianBlurFilter.h"
#include "platform/gpu/PixovaPicture.h"
#include "tests/support/ExternalTool.h"

#include <gtest/gtest.h>

#include <cmath>

namespace platform::gpu::test {
namespace {

// A separable blur with clamped edges, the frame stored with 8 bits
// between the passes (vertical first), as the filter does it.
std::vector<Pixel> cpuBlur(const QImage &picture, int radius, double sigma)
{
    const int w = picture.width();
    const int h = picture.height();
    // Half a kernel is enough, since offsets -i and +i share the weight at index i.
    std::vector<double> weights(size_t(radius) + 1);
    double sum = 0.0;
    for (int i = 0; i <= radius; ++i) {
        weights[size_t(i)] = std::exp(-double(i * i) / (2.0 * sigma * sigma));
        // Each weight beside the centre is used twice, once on either side, so it counts double in
        // the sum.
        sum += i == 0 ? weights[size_t(i)] : 2.0 * weights[size_t(i)];
    }
    // Makes the cut-off kernel add up to 1. Without it a plain area would come out darker, by the
    // part of the curve beyond the radius.
    for (double &weight : weights) weight /= sum;
    // Runs one direction: (0, 1) steps along columns and (1, 0) along rows. The source is a
    // function, so the same code can read the picture first and the stored result of the first
    // pass after that.
    const auto pass = [&](const std::function<Pixel(int, int)> &at, int dx, int dy) {
        std::vector<Pixel> out(size_t(w * h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                Pixel total{};
                for (int i = -radius; i <= radius; ++i) {
                    // Positions outside the frame repeat the edge pixel: at x = 0 with radius 4,
                    // the offsets -4 to 0 all read column 0.
                    const Pixel p = at(std::clamp(x + i * dx, 0, w - 1), std::clamp(y + i * dy, 0, h - 1));
                    // Alpha is blurred with the same weights as the colours, which is right for
                    // premultiplied pixels.
                    for (size_t c = 0; c < 4; ++c) total[c] += weights[size_t(std::abs(i))] * p[c];
                }
                out[size_t(y * w + x)] = total;
            }
        return out;
    };
    std::vector<Pixel> vertical = pass([&](int x, int y) { return pixelAt(picture, x, y); }, 0, 1);
    for (Pixel &p : vertical)
        for (double &c : p) c = std::round(c * 255.0) / 255.0;
    return pass([&](int x, int y) { return vertical[size_t(y * w + x)]; }, 1, 0);
}

// Gives each test two targets with a context of their own, so that a blur set up in one can be
// moved to the other.
class GaussianBlur : public testing::Test {
protected:
    void SetUp() override
    {
        first = std::make_shared<ContextTarget>();
        second = std::make_shared<ContextTarget>();
        ASSERT_TRUE(first->openGLContext() && second->openGLContext())
            << "no OpenGL 3.2 core context (run under xvfb-run on Mesa)";
    }
    // A blur its owner hands the first context.
    std::shared_ptr<PixovaGaussianBlurFilter> blurInFirst() const
    {
        auto blur = std::make_shared<PixovaGaussianBlurFilter>();
        blur->setOpenGLContext(first->openGLContext());
        return blur;
    }

    std::shared_ptr<ContextTarget> first;
    std::shared_ptr<ContextTarget> second;
};

TEST(GaussianBlurRadius, SamplingRadiusReachesWeightsOfOne256th)
{
    // floor(sqrt(-2 s^2 ln(sqrt(2 pi s^2) / 256))), made even.
    const std::pair<double, int> cases[] = {{0.5, 0}, {1.0, 4}, {2.0, 6}, {3.0, 8}, {5.0, 12}};
    // For sigma 2 the root is about 5.6, floored to 5 and raised to 6; for sigma 5 it is about
    // 12.3, and 12 is even already. Sigma 0.5 is a case apart: the formula floors to 1, yet 0 is
    // expected.
    for (const auto &[sigma, radius] : cases)
        EXPECT_EQ(PixovaGaussianBlurFilter::samplingRadiusForSigma(sigma), radius) << sigma;
}

TEST(GaussianBlurRadius, GeneratedShadersPassGlslangAsGlsl150)
{
    // The file itself is checked with the other shader files; these are the
    // texts the blur makes from it.
    for (const auto &[radius, sigma] : {std::pair{0, 0.0}, std::pair{4, 2.0}, std::pair{8, 3.0}, std::pair{12, 5.0}}) {
        const QString text = PixovaGaussianBlurFilter::fragmentShaderForBlur(radius, sigma);
        // The newline pins the whole number; without it a radius of 1 would also be found in a
        // define of 12.
        EXPECT_TRUE(text.contains(QStringLiteral("#define SAMPLING_RADIUS %1\n").arg(radius))) << radius;
        // The text comes through standard input, where no file extension tells the stage, so -S
        // frag names it.
        const auto result = quiblet::test::runTool(QStringLiteral("glslangValidator"),
                                                   {QStringLiteral("--stdin"), QStringLiteral("-S"), QStringLiteral("frag")},
                                                   text.toUtf8());
        EXPECT_TRUE(result.ok()) << radius << "\n" << result.out.toStdString();
    }
}

TEST_F(GaussianBlur, ANewBlurHasRadiusTwoAndOneProgramForBothPasses)
{
    const auto blur = blurInFirst();
    EXPECT_EQ(blur->blurRadiusInPixels(), 2.0);
    // A new blur samples 4 pixels to each side at sigma 2, not the 6 that samplingRadiusForSigma
    // gives for 2.0. Code that relies on the default must not work it out from the formula.
    EXPECT_TRUE(blur->fragmentShaderString(0).contains(QStringLiteral("#define SAMPLING_RADIUS 4\n")));
    EXPECT_EQ(blur->fragmentShaderString(0), PixovaGaussianBlurFilter::fragmentShaderForBlur(4, 2.0));
    EXPECT_EQ(blur->fragmentShaderString(1), blur->fragmentShaderString(0));
    ASSERT_TRUE(blur->filterProgram());
    EXPECT_EQ(blur->filterProgram(), blur->secondFilterProgram());
}

TEST_F(GaussianBlur, OnlyAChangeOfTheRoundedRadiusSwitchesTheShaders)
{
    const auto blur = blurInFirst();
    const auto program = blur->filterProgram();
    // 2.4 and 1.6 both round to the radius of 2 the blur already has, so the program must stay the
    // same object.
    for (double radius : {2.0, 2.4, 1.6}) {
        blur->setBlurRadiusInPixels(radius);
        EXPECT_EQ(blur->filterProgram(), program) << radius;
    }
    blur->setBlurRadiusInPixels(3.0);
    EXPECT_NE(blur->filterProgram(), program);
    EXPECT_EQ(blur->blurRadiusInPixels(), 3.0);
    // Once the radius does change, the sampling radius comes from the formula: sigma 3 gives about
    // 7.97, floored to 7 and raised to 8.
    EXPECT_EQ(blur->fragmentShaderString(0), PixovaGaussianBlurFilter::fragmentShaderForBlur(8, 3.0));
    EXPECT_EQ(blur->filterProgram(), blur->secondFilterProgram());
}

TEST_F(GaussianBlur, RadiusThreeSurvivesARebindToAnotherContext)
{
    const QImage picture = testPicture();
    const std::vector<Pixel> expected = cpuBlur(picture, 8, 3.0);
    const auto blur = blurInFirst();
    // Set while the blur is still in the first context, so the rebind below has to rebuild the
    // switched shader and not the one a new blur starts with.
    blur->setBlurRadiusInPixels(3.0);
    ASSERT_EQ(blur->filterProgram()->contextIdentifier(), first->openGLContext()->identifier());
    const QString switched = blur->fragmentShaderString(0);

    // Connected to a target of the second context, the blur works there.
    const auto input = std::make_shared<PixovaPicture>(picture);
    input->addTarget(blur);
    // Adding this target is what moves the blur: no context is set by hand, yet the program
    // checked next belongs to the second one.
    blur->addTarget(second);
    EXPECT_EQ(blur->filterProgram()->contextIdentifier(), second->openGLContext()->identifier());
    EXPECT_EQ(blur->secondFilterProgram(), blur->filterProgram());
    EXPECT_EQ(blur->fragmentShaderString(0), switched);
    EXPECT_EQ(blur->fragmentShaderString(1), switched);

    processAndWait(*input);
    // The picture's first row ends up as the first row read back, so both sides are indexed alike
    // without a flip. Two 8-bit steps are allowed for rounding on the GPU.
    EXPECT_LE(largestDifference(second->image(), 16, 16, [&](int x, int y) { return expected[size_t(y * 16 + x)]; }), 2);
    blur->removeAllTargets();
}

} // namespace
} // namespace platform::gpu::test
