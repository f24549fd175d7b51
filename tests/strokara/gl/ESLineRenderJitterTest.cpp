// The dab renderer's per-dab variation, measured on isolated dabs: colour
// jitter towards the back colour, hue/saturation/brightness jitter (checked
// against Python's colorsys), flow with its fade over the first dabs of a
// stroke, and the scatter of the copies around their dab.

#include "tests/strokara/gl/CanvasGLFixture.h"
#include "tests/support/ExternalTool.h"

#include "strokara/brush/BrushDynamics.h"
#include "strokara/render/ESLineRender.h"

#include <QtCore/QStringList>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using strokara::ESContext;
using strokara::ESLineRender;
using strokara::test::CanvasGLFixture;

constexpr int kSide = 256;
constexpr float kDabRadius = 8.0f; // 8-pixel squares, half size 4
constexpr LPControlParams kNoControl{0, 0, 0};

LPPoint dab(float x, float y, float radius = kDabRadius) { return LPPoint{{x, y}, radius, {1, 1, 1}}; }

// A row of isolated dabs across the canvas, 20 pixels apart.
std::vector<LPPoint> dabRow(int count)
{
    std::vector<LPPoint> dabs;
    for (int i = 0; i < count; ++i) dabs.push_back(dab(10.0f + 20.0f * float(i), 40.0f));
    return dabs;
}

QImage solidTip(int side)
{
    QImage tip(side, side, QImage::Format_RGBA8888_Premultiplied);
    tip.fill(Qt::white);
    return tip;
}

class ESLineRenderJitterTest : public CanvasGLFixture {
protected:
    void SetUp() override
    {
        createContext(QSizeF(kSide, kSide));
        render = std::make_unique<ESLineRender>(QSizeF(kSide, kSide));
        ASSERT_NE(render->program(), nullptr);
        render->setRenderColor(QColor(204, 102, 51));
        render->setTextureImage(solidTip(16), GL_TEXTURE1);
        render->setMaxFlow(1.0f);
        render->setIsDebug(true);
        render->resetLineProporty();
    }
    void TearDown() override
    {
        render.reset();
        SetDebugModel(false);
        CanvasGLFixture::TearDown();
    }
    // Draws the dabs in batches of batchSize into the cleared line layer.
    QRectF paint(const std::vector<LPPoint> &dabs, size_t batchSize = 0)
    {
        if (batchSize == 0) batchSize = std::max<size_t>(dabs.size(), 1);
        context->beginRenderForType(ESContext::Line);
        gl->glClearColor(0, 0, 0, 0);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        ESContext::setBlendModelForType(1);
        QRectF touched;
        for (size_t first = 0; first < dabs.size(); first += batchSize) {
            const unsigned count = unsigned(std::min(batchSize, dabs.size() - first));
            touched |= render->drawPoints(dabs.data() + first, count);
        }
        context->finishRender();
        EXPECT_EQ(gl->glGetError(), GLenum(GL_NO_ERROR));
        return touched;
    }
    QImage layer() { return context->imageForType(ESContext::Line); }

    std::unique_ptr<ESLineRender> render;
};

// colour x t + back x (1 - t) with t = r x tingle (1 without tingle), shaped by
// the control; r comes from the debug table at the dab's index.
TEST_F(ESLineRenderJitterTest, ColourJitterMixesEachDabTowardsTheBackColour)
{
    const RgbType brush{204 / 255.0f, 102 / 255.0f, 51 / 255.0f};
    const RgbType back{0.0f, 0.2f, 1.0f};
    struct Case {
        const char *name;
        float tingle;
        LPControlParams control;
        bool varies;
    } cases[] = {
        {"no jitter", 0.0f, kNoControl, false},
        {"jitter 1", 1.0f, kNoControl, true},
        {"jitter 0.4", 0.4f, kNoControl, true},
        // Full pressure with a weight of -1: t = cos(pi/2), the back colour.
        {"pressure control -1", 0.0f, {-1.0f, 0.0f, 0.0f}, false},
    };
    const std::vector<LPPoint> dabs = dabRow(10);
    render->setBackRenderColor(QColor::fromRgbF(back.r, back.g, back.b));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        render->setColorTingle(c.tingle);
        render->setColorControl(c.control);
        std::vector<QImage> runs;
        for (int run = 0; run < 2; ++run) {
            render->resetLineProporty();
            paint(dabs);
            runs.push_back(layer());
        }
        EXPECT_EQ(runs[0], runs[1]) << "debug mode draws the same dabs every time";

        std::vector<QRgb> seen;
        for (size_t i = 0; i < dabs.size(); ++i) {
            const int32_t index = int32_t(i + 1);
            double t = c.tingle > 0.00001f ? double(PreRandD(index)) * c.tingle : 1.0;
            if (c.control.pressure < 0) t = t * std::cos(1.0 * M_PI / 2);
            t = std::clamp(t, 0.0, 1.0);
            const QRgb pixel = runs[0].pixel(int(dabs[i].position.x), int(dabs[i].position.y));
            SCOPED_TRACE(testing::Message() << "dab " << index << " t " << t);
            EXPECT_EQ(qAlpha(pixel), 255);
            EXPECT_NEAR(qRed(pixel), 255.0 * (brush.r * t + back.r * (1 - t)), 1.0);
            EXPECT_NEAR(qGreen(pixel), 255.0 * (brush.g * t + back.g * (1 - t)), 1.0);
            EXPECT_NEAR(qBlue(pixel), 255.0 * (brush.b * t + back.b * (1 - t)), 1.0);
            seen.push_back(pixel);
        }
        std::sort(seen.begin(), seen.end());
        const auto distinct = std::unique(seen.begin(), seen.end()) - seen.begin();
        if (c.varies)
            EXPECT_GT(distinct, 5);
        else
            EXPECT_EQ(distinct, 1);
    }
}

// Hue moves by up to half the hue jitter and wraps; saturation and brightness
// move towards a random target by their jitter share. The jitter draws from
// drand48 even in debug mode, so each run seeds it, and the numbers it drew
// are replayed through colorsys to give each dab's expected colour.
TEST_F(ESLineRenderJitterTest, HsvJitterStaysInItsRangesAndAgreesWithColorsys)
{
    const float brush[3] = {204 / 255.0f, 102 / 255.0f, 51 / 255.0f};
    struct Case {
        const char *name;
        float hue, saturation, brightness;
    } cases[] = {
        {"hue", 0.3f, 0.0f, 0.0f},
        {"full hue wraps", 1.0f, 0.0f, 0.0f},
        {"saturation", 0.0f, 0.8f, 0.0f},
        {"brightness", 0.0f, 0.0f, 0.6f},
        {"all three", 0.5f, 0.5f, 0.5f},
    };
    // One argument per case: brush r g b, the three jitters, then per dab the
    // count of numbers drawn, those numbers and the pixel's r g b (0-255).
    // Per case it prints the brush's h s v, then per dab the expected r g b
    // (0-255) and the pixel's h s v.
    const char script[] = R"PY(
import colorsys, sys
for arg in sys.argv[1:]:
    a = [float(x) for x in arg.split()]
    r, g, b, ht, st, bt = a[:6]
    h0, s0, v0 = colorsys.rgb_to_hsv(r, g, b)
    print("brush", h0, s0, v0)
    rest = a[6:]
    while rest:
        n = int(rest[0]); draws = rest[1:1 + n]; pixel = rest[1 + n:4 + n]; rest = rest[4 + n:]
        h, s, v = h0, s0, v0
        if ht > 1e-5:
            h += (draws.pop(0) - 0.5) * ht
            h = h - 1 if h >= 1 else (h + 1 if h < 0 else h)
        if st > 1e-5:
            s += (draws.pop(0) - s) * st
        if bt > 1e-5:
            v += (draws.pop(0) - v) * bt
        er, eg, eb = colorsys.hsv_to_rgb(h, s, v)
        mh, ms, mv = colorsys.rgb_to_hsv(*[c / 255 for c in pixel])
        print("dab", er * 255, eg * 255, eb * 255, mh, ms, mv)
)PY";
    const std::vector<LPPoint> dabs = dabRow(12);
    QStringList arguments;
    std::vector<std::vector<QRgb>> pixels;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        render->setHueTingle(c.hue);
        render->setSaturationTingle(c.saturation);
        render->setBrightnessTingle(c.brightness);
        std::vector<QImage> runs;
        for (int run = 0; run < 2; ++run) {
            srand48(11);
            render->resetLineProporty();
            paint(dabs);
            runs.push_back(layer());
        }
        EXPECT_EQ(runs[0], runs[1]) << "same seed, same dabs";

        // The numbers the jitter drew, per dab: hue, saturation, brightness,
        // each only when its jitter is on.
        srand48(11);
        const int perDab = int(c.hue > 0.00001f) + int(c.saturation > 0.00001f) + int(c.brightness > 0.00001f);
        QStringList fields;
        for (float value : {brush[0], brush[1], brush[2], c.hue, c.saturation, c.brightness})
            fields << QString::number(double(value), 'g', 9);
        pixels.emplace_back();
        for (const LPPoint &d : dabs) {
            fields << QString::number(perDab);
            for (int k = 0; k < perDab; ++k) fields << QString::number(drand48(), 'g', 17);
            const QRgb pixel = runs[0].pixel(int(d.position.x), int(d.position.y));
            pixels.back().push_back(pixel);
            fields << QString::number(qRed(pixel)) << QString::number(qGreen(pixel)) << QString::number(qBlue(pixel));
            EXPECT_EQ(qAlpha(pixel), 255);
        }
        arguments << fields.join(QLatin1Char(' '));
    }

    const quiblet::test::ToolResult result = quiblet::test::runPython(QString::fromLatin1(script), arguments);
    ASSERT_TRUE(result.ok()) << result.err.constData();
    const QList<QByteArray> lines = result.out.trimmed().split('\n');
    const size_t perCase = dabs.size() + 1;
    ASSERT_EQ(size_t(lines.size()), std::size(cases) * perCase);
    for (size_t n = 0; n < std::size(cases); ++n) {
        const Case &c = cases[n];
        SCOPED_TRACE(c.name);
        const QList<QByteArray> brushHsv = lines[qsizetype(n * perCase)].split(' ');
        ASSERT_EQ(brushHsv.size(), 4);
        const double h0 = brushHsv[1].toDouble(), s0 = brushHsv[2].toDouble(), v0 = brushHsv[3].toDouble();
        for (size_t i = 0; i < dabs.size(); ++i) {
            const QByteArray &line = lines[qsizetype(n * perCase + i + 1)];
            SCOPED_TRACE(testing::Message() << "dab " << i + 1 << ": " << line.constData());
            const QList<QByteArray> f = line.split(' ');
            ASSERT_EQ(f.size(), 7);
            const QRgb pixel = pixels[n][i];
            EXPECT_NEAR(qRed(pixel), f[1].toDouble(), 1.01);
            EXPECT_NEAR(qGreen(pixel), f[2].toDouble(), 1.01);
            EXPECT_NEAR(qBlue(pixel), f[3].toDouble(), 1.01);

            // The ranges, read back from the pixel (8-bit steps allow 0.01).
            const double h = f[4].toDouble(), s = f[5].toDouble(), v = f[6].toDouble();
            const double hueGap = std::fabs(h - h0);
            EXPECT_LE(std::min(hueGap, 1.0 - hueGap), c.hue / 2 + 0.01);
            EXPECT_GE(s, s0 * (1 - c.saturation) - 0.01);
            EXPECT_LE(s, s0 + (1 - s0) * c.saturation + 0.01);
            EXPECT_GE(v, v0 * (1 - c.brightness) - 0.01);
            EXPECT_LE(v, v0 + (1 - v0) * c.brightness + 0.01);
        }
        std::vector<QRgb> distinct = pixels[n];
        std::sort(distinct.begin(), distinct.end());
        EXPECT_GT(std::unique(distinct.begin(), distinct.end()) - distinct.begin(), 6) << "the dabs vary";
    }
}

// With colorFul the shader turns each copy's colour once more by its random
// number: still repeatable, and the hue stays within the two shares of the
// hue jitter.
TEST_F(ESLineRenderJitterTest, ColourfulDabsAreRepeatableAndKeepTheirHueRange)
{
    constexpr float kHue = 0.2f;
    render->setColorFul(true);
    render->setHueTingle(kHue);
    const std::vector<LPPoint> dabs = dabRow(12);
    std::vector<QImage> runs;
    for (int run = 0; run < 2; ++run) {
        srand48(5);
        render->resetLineProporty();
        paint(dabs);
        runs.push_back(layer());
    }
    EXPECT_EQ(runs[0], runs[1]);
    const HsvType brush = Rgb_to_Hsv(RgbTypeMake(204 / 255.0f, 102 / 255.0f, 51 / 255.0f));
    std::vector<QRgb> pixels;
    for (const LPPoint &d : dabs) {
        const QRgb pixel = runs[0].pixel(int(d.position.x), int(d.position.y));
        pixels.push_back(pixel);
        const HsvType hsv = Rgb_to_Hsv(RgbTypeMake(qRed(pixel) / 255.0f, qGreen(pixel) / 255.0f, qBlue(pixel) / 255.0f));
        const float gap = std::fabs(hsv.h - brush.h);
        EXPECT_LE(std::min(gap, 1.0f - gap), kHue + 0.01f) << "dab at " << d.position.x;
        EXPECT_NEAR(hsv.s, brush.s, 0.02f);
        EXPECT_NEAR(hsv.v, brush.v, 0.01f);
    }
    std::sort(pixels.begin(), pixels.end());
    EXPECT_GT(std::unique(pixels.begin(), pixels.end()) - pixels.begin(), 6);
}

// Each isolated dab's peak alpha is its flow. With decay above 1 the flow
// fades as flow x max(0, decay - index) / decay over the stroke's dabs,
// however the dabs are split into batches; the flow jitter acts first.
TEST_F(ESLineRenderJitterTest, FlowFadesOverTheFirstDabsOfTheStroke)
{
    struct Case {
        const char *name;
        float flow, decay, tingle;
        size_t batchSize; // 0: one batch
    } cases[] = {
        {"no decay", 0.6f, 0.0f, 0.0f, 0},
        {"decay 10", 1.0f, 10.0f, 0.0f, 0},
        {"decay 10, one dab a batch", 1.0f, 10.0f, 0.0f, 1},
        {"decay 6, flow 0.8, batches of 5", 0.8f, 6.0f, 0.0f, 5},
        {"decay 1 does not fade", 0.7f, 1.0f, 0.0f, 0},
        {"decay 0.5 does not fade", 0.7f, 0.5f, 0.0f, 0},
        {"decay 8 after flow jitter", 0.9f, 8.0f, 0.4f, 0},
        {"flow jitter alone", 0.5f, 0.0f, 0.6f, 0},
    };
    const std::vector<LPPoint> dabs = dabRow(12);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        render->setFlow(c.flow);
        render->setDecay(c.decay);
        render->setFlowTingle(c.tingle);
        render->resetLineProporty();
        paint(dabs, c.batchSize);
        const QImage image = layer();
        for (size_t i = 0; i < dabs.size(); ++i) {
            const double index = double(i + 1);
            double f = c.flow;
            if (c.tingle >= 0.00001f) {
                const double d = c.tingle * f;
                f = std::clamp(f + PreRandD(int32_t(index)) * (d + std::min(d, 1.0 - f)) - d, 0.0, 1.0);
            }
            if (c.decay > 1.0f) f *= std::max(0.0, c.decay - index) / c.decay;
            const QRgb pixel = image.pixel(int(dabs[i].position.x), int(dabs[i].position.y));
            EXPECT_NEAR(qAlpha(pixel), 255.0 * f, 1.0) << "dab " << index << " flow " << f;
            EXPECT_NEAR(qRed(pixel), 0.8 * qAlpha(pixel), 1.0) << "premultiplied brush red";
        }
    }

    // The fade counts on across batches until a new stroke starts it again.
    render->setFlow(1.0f);
    render->setDecay(4.0f);
    render->setFlowTingle(0.0f);
    render->resetLineProporty();
    paint(dabRow(6));
    paint(dabRow(2));
    EXPECT_EQ(qAlpha(layer().pixel(10, 40)), 0) << "dab 7 of the stroke";
    render->resetLineProporty();
    paint(dabRow(2));
    EXPECT_NEAR(qAlpha(layer().pixel(10, 40)), 255.0 * 3 / 4, 1.0);
    EXPECT_NEAR(qAlpha(layer().pixel(30, 40)), 255.0 * 2 / 4, 1.0);
}

// Each copy lands within distribution x radius / 2 of its dab: across the
// stroke's direction on one axis, in any direction with two axes.
TEST_F(ESLineRenderJitterTest, ScatterStaysWithinHalfTheDistributionOfTheRadius)
{
    constexpr float kDistribution = 2.0f;
    constexpr float kBound = kDistribution * kDabRadius / 2; // 8 pixels
    constexpr float kHalf = kDabRadius / 2;
    struct Case {
        const char *name;
        bool twoAxes;
        unsigned copies;
        QPointF start, step;
        LPControlParams control = kNoControl;
        double response = 1; // of the control at full pressure
    } cases[] = {
        {"one axis, along x", false, 1, {20, 40}, {30, 0}},
        {"one axis, down the canvas", false, 1, {40, 20}, {0, 30}},
        {"one axis, diagonal", false, 1, {20, 20}, {30, 30}},
        {"two axes", true, 1, {30, 200}, {30, -25}},
        {"two axes, three copies", true, 3, {20, 120}, {30, 0}},
        // Weight -0.5 at full pressure: (1 - 0.5) + 0.5 x cos(pi/2).
        {"pressure halves the scatter", false, 1, {20, 230}, {30, 0}, {-0.5f, 0, 0}, 0.5},
    };
    render->setDistribution(kDistribution);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        render->setDisTwoAxes(c.twoAxes);
        render->setDistributionCount(c.copies);
        render->setDistributionControl(c.control);
        const double bound = kBound * c.response;
        render->resetLineProporty();
        // Two axes take whatever stroke direction is current.
        ESLineRender::setCurrentRadian(0.3f);
        std::vector<LPPoint> dabs;
        for (int i = 0; i < 7; ++i)
            dabs.push_back(dab(float(c.start.x() + i * c.step.x()), float(c.start.y() + i * c.step.y())));
        const QRectF touched = paint(dabs);
        const QImage image = layer();

        // Each changed pixel belongs to the nearest dab and lies within reach.
        std::vector<QRect> boxes(dabs.size());
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                if (qAlpha(image.pixel(x, y)) == 0) continue;
                const QPointF centre(x + 0.5, y + 0.5);
                size_t nearest = 0;
                double best = 1e9;
                for (size_t i = 0; i < dabs.size(); ++i) {
                    const double gap = std::max(std::fabs(centre.x() - dabs[i].position.x),
                                                std::fabs(centre.y() - dabs[i].position.y));
                    if (gap < best) {
                        best = gap;
                        nearest = i;
                    }
                }
                EXPECT_LE(best, bound + kHalf + 0.5) << "pixel " << x << "," << y;
                boxes[nearest] |= QRect(x, y, 1, 1);
                EXPECT_TRUE(touched.contains(centre)) << "pixel " << x << "," << y;
            }
        }

        const float direction = ESLineRender::currentRadian();
        if (!c.twoAxes) {
            EXPECT_FLOAT_EQ(direction, ESLineRender::radianWithPosition(dabs[0].position, dabs[1].position));
        }
        double largest = 0;
        for (size_t i = 0; i < dabs.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "dab " << i + 1);
            ASSERT_FALSE(boxes[i].isEmpty()) << "every dab is drawn";
            if (c.copies != 1) continue;
            const int32_t index = int32_t(i + 1);
            const double amount = (PreRandD(index) - 0.5) * kDistribution * kDabRadius * c.response;
            const double phi = c.twoAxes ? 2 * M_PI * PreRandD(index) : 0.0;
            const double expectedX = dabs[i].position.x + amount * std::cos(phi) * std::sin(direction) +
                                     amount * std::sin(phi) * std::cos(direction);
            const double expectedY = dabs[i].position.y + amount * std::cos(phi) * std::cos(direction) -
                                     amount * std::sin(phi) * std::sin(direction);
            const QRect &box = boxes[i];
            EXPECT_NEAR(box.left() + box.width() / 2.0, expectedX, 1.0);
            EXPECT_NEAR(box.top() + box.height() / 2.0, expectedY, 1.0);
            EXPECT_NEAR(box.width(), 2 * kHalf, 1);
            largest = std::max(largest, std::fabs(amount));
        }
        if (c.copies == 1) {
            EXPECT_GT(largest, 0.3 * bound) << "the dabs do scatter";
        }
    }
}

} // namespace
