// Layer compositing: every blend type on a grid of background and stroke
// values against the blend formulas evaluated on the CPU, and the six
// types with a standard twin against pixman's operators.

#include "tests/strokara/gl/CanvasGLFixture.h"

#include "strokara/render/ESImageRender.h"

#include <pixman.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace {

using strokara::ESContext;
using strokara::ESImageRender;
using strokara::test::CanvasGLFixture;

// The canvas, the layer textures and every pixel block share this size, so one blend test covers
// 256 pixel combinations.
constexpr int kSide = 16;
constexpr size_t kPixels = size_t(kSide) * kSide;

using Pixel = std::array<uint8_t, 4>; // R, G, B, A premultiplied
using Pixels = std::vector<Pixel>;    // GL order: bottom row first

// Premultiplied like Pixel, but from 0 to 1 and in double precision, so the expected values are
// rounded only once, in toPixel.
struct Colour {
    double r, g, b, a;
};

Colour unpack(const Pixel &p) { return {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0, p[3] / 255.0}; }

// Premultiplied test values: alpha from a fixed list, colour at most alpha.
Pixels grid(uint32_t seed)
{
    // Includes both ends and their neighbours. Alpha 1 is about 0.0039, above the limits in
    // cpuBlend, so without a sub line only alpha 0 counts as no coverage.
    static const uint8_t alphas[] = {0, 1, 17, 64, 100, 128, 191, 230, 254, 255};
    Pixels pixels(kPixels);
    uint32_t state = seed;
    const auto next = [&state] {
        // A linear congruential step that wraps at 32 bits, so a seed gives the same grid on every
        // run. The low bits of such a sequence repeat quickly, which is why the lowest eight are
        // dropped.
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (Pixel &p : pixels) {
        const uint8_t a = alphas[next() % std::size(alphas)];
        // The modulus a + 1 allows values from 0 to a inclusive, so no component exceeds alpha and
        // the pixel stays valid premultiplied data.
        for (int c = 0; c < 3; ++c) p[size_t(c)] = uint8_t(a ? next() % (a + 1u) : 0);
        p[3] = a;
    }
    return pixels;
}

Pixels uniform(Pixel p) { return Pixels(kPixels, p); }

// The blend formulas on the CPU; nullopt-like: returns false where the program discards.
bool cpuBlend(int type, Colour b, Colour l, Colour s, bool subLine, Colour &out)
{
    // b is the background, l the stroke layer and s the sub line. Types 4 to 8 skip pixels without
    // stroke coverage; out is then left unset and the caller keeps what the display held.
    const bool coverageTests = type == 4 || type == 5 || type == 6 || type == 7 || type == 8;
    const double rawLimit = type == 8 ? 0.0001 : 0.001;
    // Type 9 restores the background wherever it is drawn, so it comes before every coverage test.
    if (type == 9) {
        out = b;
        return true;
    }
    if (coverageTests && l.a < rawLimit) return false;
    if (subLine) {
        // Type 2 looks at the sub line's coverage but not at the stroke's own, so without a sub
        // line an empty stroke pixel replaces the display with transparency.
        if ((coverageTests || type == 2) && s.a < rawLimit) return false;
        // Only the sub line's alpha matters; its colour is ignored. Scaling all four components
        // keeps the stroke premultiplied.
        l = {l.r * s.a, l.g * s.a, l.b * s.a, l.a * s.a};
    }
    // Catches products that vanish although both factors passed: alphas 1 and 1 give about
    // 0.000015 and are skipped, while 1 and 17 give about 0.00026 and are drawn.
    if (coverageTests && l.a < 0.0001) return false;
    // The share each layer leaves uncovered. Adding it to a premultiplied component gives that
    // layer's colour over white.
    const double sL = 1 - l.a, sB = 1 - b.a;
    switch (type) {
    case 2: out = l; break;
    case 4: out = {l.r * sB + b.r, l.g * sB + b.g, l.b * sB + b.b, l.a * sB + b.a}; break;
    case 5: out = {b.r * sL, b.g * sL, b.b * sL, b.a * sL}; break;
    // Both layers are put over white and the darker component wins. Subtracting 1 - ra then takes
    // the remaining white out again, so the result is premultiplied with the combined alpha ra.
    case 6: {
        const double ra = b.a * sL + l.a;
        out = {std::min(sB + b.r, sL + l.r) - (1 - ra), std::min(sB + b.g, sL + l.g) - (1 - ra),
               std::min(sB + b.b, sL + l.b) - (1 - ra), ra};
        break;
    }
    case 7: out = {std::max(l.r, b.r), std::max(l.g, b.g), std::max(l.b, b.b), b.a + (1 - b.a) * l.a}; break;
    // The same route through white as type 6, with a product in place of the minimum. Over an
    // empty background the first factor is 1 and the stroke comes out unchanged.
    case 8: {
        const double ra = b.a + (1 - b.a) * l.a;
        out = {(sB + b.r) * (sL + l.r) - (1 - ra), (sB + b.g) * (sL + l.g) - (1 - ra),
               (sB + b.b) * (sL + l.b) - (1 - ra), ra};
        break;
    }
    // Types 1 and 3 both land here: the stroke laid normally over the background.
    default: out = {b.r * sL + l.r, b.g * sL + l.g, b.b * sL + l.b, b.a * sL + l.a}; break;
    }
    return true;
}

Pixel toPixel(Colour c)
{
    // Clamping comes first because taking white out again can leave a value a hair below 0, which
    // would wrap round in a uint8_t.
    const auto byte = [](double v) { return uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

::testing::AssertionResult withinOne(const Pixels &actual, const Pixels &expected, const char *what)
{
    for (size_t i = 0; i < actual.size(); ++i) {
        for (size_t c = 0; c < 4; ++c) {
            // One step of tolerance absorbs different rounding of the same formula on the GPU and
            // the CPU. The first component further off is reported with its index, counted from
            // the bottom row.
            if (std::abs(int(actual[i][c]) - int(expected[i][c])) > 1) {
                return ::testing::AssertionFailure()
                       << what << ": pixel " << i << " component " << c << " is " << int(actual[i][c])
                       << ", expected " << int(expected[i][c]);
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// Gives each texture a unit of its own: 3 for the background copy, 4 for the stroke, 5 for the sub
// line, and 0 for uploads. The renderer only borrows the two layer textures, which belong to the
// context.
class ESImageRenderTest : public CanvasGLFixture {
protected:
    void SetUp() override
    {
        createContext(QSizeF(kSide, kSide));
        render = std::make_unique<ESImageRender>(QSizeF(kSide, kSide));
        render->setLineTextureID(context->lineTexture(), GL_TEXTURE4);
        render->setSubLineTextureID(context->subLineTexture(), GL_TEXTURE5);
    }
    void TearDown() override
    {
        // The renderer is a member and would otherwise outlive the context, which the base
        // TearDown destroys, so it has to go first while its GL objects can still be released.
        render.reset();
        CanvasGLFixture::TearDown();
    }

    void upload(GLuint texture, const Pixels &pixels)
    {
        // Uploads go through unit 0 so that the bindings on units 3 to 5 stay as the renderer left
        // them. The texture must already have storage of kSide by kSide, since glTexSubImage2D
        // only fills it.
        gl->glActiveTexture(GL_TEXTURE0);
        gl->glBindTexture(GL_TEXTURE_2D, texture);
        gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gl->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kSide, kSide, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        gl->glBindTexture(GL_TEXTURE_2D, 0);
    }
    // Puts the pixels into the display buffer through a scratch texture.
    void setDisplay(const Pixels &pixels)
    {
        GLuint texture = 0, framebuffer = 0;
        gl->glGenTextures(1, &texture);
        gl->glBindTexture(GL_TEXTURE_2D, texture);
        gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSide, kSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        upload(texture, pixels);
        gl->glGenFramebuffers(1, &framebuffer);
        // The scratch texture becomes the read side and the display framebuffer the draw side of
        // the blit.
        gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        gl->glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, context->frameBuffer(ESContext::Display));
        // A blit obeys the scissor test, so a box left over from an earlier pass would cut off
        // part of the copy.
        gl->glDisable(GL_SCISSOR_TEST);
        // Equal rectangles and nearest filtering move each pixel unchanged, so the test knows the
        // exact bytes on the display.
        gl->glBlitFramebuffer(0, 0, kSide, kSide, 0, 0, kSide, kSide, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        gl->glBindFramebuffer(GL_FRAMEBUFFER, 0);
        gl->glDeleteFramebuffers(1, &framebuffer);
        gl->glDeleteTextures(1, &texture);
    }
    // Background = the display content, committed as the canvas does.
    void setBackground(const Pixels &pixels)
    {
        setDisplay(pixels);
        // The background copy is taken from the bound framebuffer, so the Display pass has to be
        // open. The display keeps the same pixels afterwards.
        context->beginRenderForType(ESContext::Display);
        render->updateBGTextureAtPos(GL_TEXTURE3);
    }
    // Composites the whole buffer as the canvas does after laying a stroke.
    Pixels composite(int blendType, const Pixels &line, const Pixels *subLine = nullptr)
    {
        upload(context->lineTexture(), line);
        if (subLine) upload(context->subLineTexture(), *subLine);
        // A sub line left in its texture by an earlier call is ignored unless this is switched on,
        // so a null subLine means no masking.
        render->setRepeatedlyRenderEnabled(subLine != nullptr);
        render->setBlendType(blendType);
        context->beginRenderForType(ESContext::Display);
        // The shader reads the background from its texture and returns the finished colour, so GL
        // must store it as it is; the usual blend factors would add the background a second time.
        // Discarded pixels keep the display's content.
        ESContext::setBlendWithSCFactor(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
        render->setFlipY(true);
        render->setRoundness(1.0);
        // Centre (8, 8) and side 16, so the one dab covers the buffer exactly.
        const LPPoint dab{{kSide / 2.0f, kSide / 2.0f}, float(kSide), {1, 1, 1}};
        lastRect = render->drawPoints(&dab, 1);
        context->finishRender();
        Pixels result(kPixels);
        // Rows come back bottom first, the same order the uploads use, so index i means the same
        // pixel in every block.
        context->readData(result.data(), QRectF(0, 0, kSide, kSide));
        EXPECT_EQ(gl->glGetError(), GLenum(GL_NO_ERROR));
        return result;
    }
    // bg is what the shader samples and before is what the display held. They differ only where a
    // test sets them apart, and before shows through where cpuBlend returns false.
    Pixels cpuComposite(int type, const Pixels &bg, const Pixels &before, const Pixels &line,
                        const Pixels *subLine = nullptr)
    {
        Pixels result(kPixels);
        for (size_t i = 0; i < kPixels; ++i) {
            Colour out;
            const Colour s = subLine ? unpack((*subLine)[i]) : Colour{0, 0, 0, 1};
            result[i] = cpuBlend(type, unpack(bg[i]), unpack(line[i]), s, subLine != nullptr, out) ? toPixel(out)
                                                                                                  : before[i];
        }
        return result;
    }

    std::unique_ptr<ESImageRender> render;
    // What the last composite drew, kept so that a test can check it after its loop.
    QRectF lastRect;
};

TEST_F(ESImageRenderTest, EveryBlendTypeFollowsItsFormula)
{
    const Pixels background = grid(1), line = grid(2);
    for (int type = 1; type <= 9; ++type) {
        // Repeated for every type because composite overwrites the display. It also makes the
        // display equal to the background, which is why background is passed as before below.
        setBackground(background);
        const Pixels actual = composite(type, line);
        EXPECT_EQ(render->blendType(), type);
        EXPECT_TRUE(withinOne(actual, cpuComposite(type, background, background, line), "blend type"))
            << "blend type " << type;
    }
    // The exact square of the dab, without the one-pixel margin that the base renderer adds.
    EXPECT_EQ(lastRect, QRectF(0, 0, kSide, kSide));
}

TEST_F(ESImageRenderTest, SixTypesMatchPixmanOperators)
{
    struct Row {
        int type;
        pixman_op_t op;
    };
    const Pixels background = grid(3), line = grid(4);
    // Pixman knows nothing of the formulas above, so a mistake made in both the shader and
    // cpuBlend would still show here. Skipped pixels agree as well: with a stroke alpha of 0 the
    // operators for types 4, 5 and 8 return the background, which the display already holds.
    for (const Row &row : {Row{1, PIXMAN_OP_OVER}, Row{4, PIXMAN_OP_OVER_REVERSE}, Row{5, PIXMAN_OP_OUT_REVERSE},
                           Row{2, PIXMAN_OP_SRC}, Row{9, PIXMAN_OP_DST}, Row{8, PIXMAN_OP_MULTIPLY}}) {
        setBackground(background);
        const Pixels actual = composite(row.type, line);

        // Pixman writes its result into the destination's memory, so both blocks are copies. They
        // must outlive the images, which only point at them.
        Pixels source = line, destination = background;
        // On a little-endian host this format stores the bytes in the order R, G, B, A, as Pixel
        // does.
        pixman_image_t *src = pixman_image_create_bits(PIXMAN_a8b8g8r8, kSide, kSide,
                                                       reinterpret_cast<uint32_t *>(source.data()), kSide * 4);
        pixman_image_t *dst = pixman_image_create_bits(PIXMAN_a8b8g8r8, kSide, kSide,
                                                       reinterpret_cast<uint32_t *>(destination.data()), kSide * 4);
        pixman_image_composite32(row.op, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kSide, kSide);
        pixman_image_unref(src);
        pixman_image_unref(dst);
        EXPECT_TRUE(withinOne(actual, destination, "pixman")) << "blend type " << row.type;
    }
}

TEST_F(ESImageRenderTest, WorkedCases)
{
    struct Row {
        int type;
        Pixel background, line, expected;
    };
    // In the first row white keeps 255 * (1 - 128 / 255) = 127 and the stroke adds 128 of red. In
    // the third, alpha 64 leaves 191 / 255 of the background, so its alpha of 255 becomes 191.
    const Row rows[] = {
        {1, {255, 255, 255, 255}, {128, 0, 0, 128}, {255, 127, 127, 255}}, // half red over white
        {5, {200, 100, 50, 255}, {10, 20, 30, 255}, {0, 0, 0, 0}},         // full erase
        {5, {200, 100, 40, 255}, {0, 0, 0, 64}, {149, 75, 30, 191}},       // a quarter erased
        {8, {0, 0, 0, 0}, {64, 64, 64, 128}, {64, 64, 64, 128}},           // multiply over nothing
        {7, {0, 0, 0, 0}, {20, 40, 60, 102}, {20, 40, 60, 102}},           // brightness alpha 0.4
        {4, {10, 20, 30, 255}, {200, 0, 0, 200}, {10, 20, 30, 255}},       // behind an opaque pixel
        {9, {1, 2, 3, 4}, {255, 255, 255, 255}, {1, 2, 3, 4}},             // reset
    };
    for (const Row &row : rows) {
        setBackground(uniform(row.background));
        const Pixels actual = composite(row.type, uniform(row.line));
        EXPECT_TRUE(withinOne(actual, uniform(row.expected), "worked case")) << "blend type " << row.type;
    }
}

TEST_F(ESImageRenderTest, SubLineMasksTheStroke)
{
    // Where the sub line has no coverage every type but normal and reset
    // leaves the display as it was; normal (types 1 and 3) and reset give the
    // background.
    const Pixels background = grid(5), line = grid(6), before = grid(7);
    Pixels subLine = grid(8);
    // Clears every third pixel, so masked and unmasked pixels are tested in the same draw.
    for (size_t i = 0; i < kPixels; i += 3) subLine[i] = {0, 0, 0, 0};
    for (int type = 1; type <= 9; ++type) {
        setBackground(background);
        // Must follow setBackground, which copies the display into the background texture. From
        // here the two differ, so a skipped pixel can be told from one painted with the
        // background.
        setDisplay(before);
        const Pixels actual = composite(type, line, &subLine);
        EXPECT_TRUE(withinOne(actual, cpuComposite(type, background, before, line, &subLine), "sub line"))
            << "blend type " << type;
        for (size_t i = 0; i < kPixels; i += 3) {
            // Stated without cpuBlend, so the masking rule is checked even if that function had
            // the same mistake as the shader.
            const Pixel expected = (type == 1 || type == 3 || type == 9) ? background[i] : before[i];
            for (size_t c = 0; c < 4; ++c)
                ASSERT_LE(std::abs(int(actual[i][c]) - int(expected[c])), 1) << "type " << type << " pixel " << i;
        }
    }
}

TEST_F(ESImageRenderTest, BlendTypeBookkeeping)
{
    EXPECT_EQ(render->blendType(), 1);
    // Type 3 is remembered under its own number although it runs the shader text of type 1.
    render->setBlendType(3);
    EXPECT_EQ(render->blendType(), 3);
    EXPECT_EQ(render->fragmentShaderString(), ESImageRender::fragmentShaderStringForBlendType(1));
    // 0 is not a blend type: the call is ignored and 3 stays.
    render->setBlendType(0);
    EXPECT_EQ(render->blendType(), 3);
    EXPECT_EQ(ESImageRender::blendTypeOfFragmentShaderString(ESImageRender::fragmentShaderStringForBlendType(8)), 8);
    EXPECT_EQ(ESImageRender::blendTypeOfFragmentShaderString(ESImageRender::fragmentShaderStringForBlendType(4)), 4);
    // Text that belongs to no blend type gives 0, the value setBlendType refuses.
    EXPECT_EQ(ESImageRender::blendTypeOfFragmentShaderString(QStringLiteral("void main() {}")), 0);
    EXPECT_FALSE(ESImageRender::fragmentShaderStringForBlendType(1).contains(QStringLiteral("_Bool")));
    EXPECT_EQ(ESImageRender::vertexShaderStringForBlendType(5), ESImageRender::imageRenderVertexShaderString());

    render->setBlendType(8);
    // Removes the program in use, so the renderer falls back to type 1, and its number has to
    // follow along with its shader.
    render->removeProgramWithVertexShaderString(ESImageRender::imageRenderVertexShaderString(),
                                                ESImageRender::fragmentShaderStringForBlendType(8));
    EXPECT_EQ(render->blendType(), 1);
    EXPECT_EQ(render->fragmentShaderString(), ESImageRender::fragmentShaderStringForBlendType(1));

    const QRectF empty = render->drawPoints(nullptr, 0);
    EXPECT_EQ(empty, QRectF(kSide, kSide, -kSide, -kSide));
}

TEST_F(ESImageRenderTest, APictureIsStampedUprightAndUsedOnce)
{
    setBackground(uniform({0, 0, 0, 0}));
    QImage picture(8, 4, QImage::Format_RGBA8888_Premultiplied);
    picture.fill(Qt::blue);
    // Row 0 of a QImage is its top. Making only that row red reveals a stamp drawn upside down.
    for (int x = 0; x < 8; ++x) picture.setPixel(x, 0, qRgba(255, 0, 0, 255));
    render->setBlendType(1);
    render->setUseLargeTexture(true);
    render->setFlipY(false);
    // Roundness scales the height only: a dab of side 8 becomes 8 wide and 4 high, the size of the
    // picture, so each picture pixel meets one canvas pixel.
    render->setRoundness(0.5);
    render->setTextureImage(picture);
    context->beginRenderForType(ESContext::Display);
    ESContext::setBlendWithSCFactor(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
    const LPPoint dab{{6, 5}, 8, {1, 1, 1}};
    // Centred on (6, 5), the stamp spans x 2 to 9 and y 3 to 6.
    EXPECT_EQ(render->drawPoints(&dab, 1), QRectF(2, 3, 8, 4));
    // The picture's texture is let go after one draw, so the next stamp needs setTextureImage
    // again.
    EXPECT_EQ(render->texture(), nullptr);
    const QImage shown = context->image();
    EXPECT_EQ(shown.pixel(2, 3), qRgba(255, 0, 0, 255));
    EXPECT_EQ(shown.pixel(9, 3), qRgba(255, 0, 0, 255));
    EXPECT_EQ(shown.pixel(5, 4), qRgba(0, 0, 255, 255));
    EXPECT_EQ(shown.pixel(9, 6), qRgba(0, 0, 255, 255));
    // The columns and rows next to the stamp must stay clear: x 1 is just left of it and y 7 just
    // below.
    EXPECT_EQ(shown.pixel(1, 3), 0u);
    EXPECT_EQ(shown.pixel(5, 7), 0u);
}

} // namespace
