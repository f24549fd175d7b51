// The base renderer: dab squares read back pixel for pixel, the program
// cache, colours and brush-tip textures.

#include "tests/strokara/gl/CanvasGLFixture.h"

#include "strokara/render/ESBaseRender.h"

#include <QtCore/QTemporaryDir>

#include <vector>

namespace {

using strokara::ESBaseRender;
using strokara::ESContext;
using strokara::ResourceLocator;
using strokara::test::CanvasGLFixture;

// A complete fragment shader whose text differs from the default one, so pairing it with the
// default vertex shader gives the program cache a second key. The tests that use it check the
// cache and do not draw with it.
const QString kOtherFragment = QStringLiteral("#version 150 core\nuniform vec4 a_color;\nout vec4 fragColor;\n"
                                              "void main() { fragColor = a_color.bgra; }\n");

// The value passed as radius works out as the full side of the drawn square: dab(20, 30, 10)
// covers x 15 to 24 and y 25 to 34.
LPPoint dab(float x, float y, float radius) { return LPPoint{{x, y}, radius, {1, 1, 1}}; }

// Runs the renderer on a 64 by 48 canvas. Each test holds its renderer as a local, so it is
// destroyed while the context still exists; TearDown drops the context afterwards.
class ESBaseRenderTest : public CanvasGLFixture {
protected:
    // createContext fails through fatal assertions, and googletest skips the test body once SetUp
    // has recorded one, so the tests use context and gl without checking them.
    void SetUp() override { createContext(QSizeF(64, 48)); }

    std::unique_ptr<ESBaseRender> makeRender()
    {
        auto render = std::make_unique<ESBaseRender>(QSizeF(64, 48));
        // Null strings select the default shader pair. The check is EXPECT because ASSERT returns
        // without a value and cannot be used in a function that returns one.
        EXPECT_TRUE(render->setVertexShaderString(QString(), QString()));
        return render;
    }
    // Leaves the Display pass open on return, so the draw that follows lands in the buffer just
    // cleared. Transparent black makes every pixel a draw misses read back as 0.
    void clearDisplay()
    {
        context->beginRenderForType(ESContext::Display);
        gl->glClearColor(0, 0, 0, 0);
        gl->glClear(GL_COLOR_BUFFER_BIT);
    }
};

TEST_F(ESBaseRenderTest, DrawsADabSquareExactlyWhereAsked)
{
    auto render = makeRender();
    render->setRenderColor(QColor(255, 0, 0));
    clearDisplay();
    ESContext::setBlendModelForType(1);
    const LPPoint dabs[] = {dab(20, 30, 10)};
    // The returned rectangle has a one-pixel margin round the square: half of 10 plus 1 is 6, so
    // it runs from (14, 24) and measures 12 each way.
    const QRectF touched = render->drawPoints(dabs, 1);
    context->finishRender();
    EXPECT_EQ(touched, QRectF(14, 24, 12, 12));

    const QImage picture = context->image();
    ASSERT_EQ(picture.size(), QSize(64, 48));
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Half-open bounds: 20 - 5 = 15 up to but not including 25. Pixels in the margin of
            // the returned rectangle, such as (14, 24), must stay 0. ASSERT stops at the first
            // wrong pixel instead of reporting up to 3072 of them.
            const bool inside = x >= 15 && x < 25 && y >= 25 && y < 35;
            ASSERT_EQ(picture.pixel(x, y), inside ? qRgba(255, 0, 0, 255) : 0u) << x << "," << y;
        }
    }
}

TEST_F(ESBaseRenderTest, FlowIsPremultipliedAndSeveralDabsWidenTheRectangle)
{
    auto render = makeRender();
    render->setRenderColor(QColor(255, 255, 255));
    render->setFlow(0.5f);
    clearDisplay();
    ESContext::setBlendModelForType(1);
    const LPPoint dabs[] = {dab(4, 4, 4), dab(50, 40, 2)};
    const QRectF touched = render->drawPoints(dabs, 2);
    // The union of both widened dabs: the first spans 1 to 7 each way, the second 48 to 52 by 38
    // to 42, which gives (1, 1) to (52, 42).
    EXPECT_EQ(touched, QRectF(1, 1, 51, 41));
    const QImage picture = context->image();
    const QRgb half = picture.pixel(3, 3);
    // Half of 255 is 127.5, so either neighbour is accepted. Red must equal alpha because the
    // colour is stored multiplied by it; an unmultiplied white would show 255 here.
    EXPECT_NEAR(qAlpha(half), 128, 1);
    EXPECT_EQ(qRed(half), qAlpha(half));
    EXPECT_EQ(picture.pixel(49, 39), half);
    // (51, 41) is inside the returned rectangle but outside the second square, which ends before x
    // 51 and y 41.
    EXPECT_EQ(picture.pixel(51, 41), 0u);
}

TEST_F(ESBaseRenderTest, AnEmptyBatchDrawsNothingAndReturnsANegativeRectangle)
{
    auto render = makeRender();
    // With no dab to widen it, the rectangle starts at the canvas size and reaches back to (0, 0),
    // hence the negative width and height. QRectF::isEmpty is true for it, which lets a caller
    // recognise that nothing was touched.
    EXPECT_EQ(render->drawPoints(nullptr, 0), QRectF(64, 48, -64, -48));
}

TEST_F(ESBaseRenderTest, TheSamePairLinksOnce)
{
    auto render = makeRender();
    ASSERT_EQ(render->programObjects().size(), 1u);
    strokara::ESProgram *first = render->program();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(render->setVertexShaderString(QString(), QString()));
    EXPECT_EQ(render->programObjects().size(), 1u);
    EXPECT_EQ(render->program(), first);
    // Spelling out the default texts hits the entry that the null strings made, so null is
    // resolved to the default text before the cache is searched. Adding a pair already present
    // returns false.
    EXPECT_FALSE(render->addProgramWithVertexShaderString(ESBaseRender::baseRenderVertexShaderString(),
                                                          ESBaseRender::baseRenderFrangmentShaderString()));

    EXPECT_TRUE(render->setVertexShaderString(QString(), kOtherFragment));
    EXPECT_EQ(render->programObjects().size(), 2u);
    EXPECT_NE(render->program(), first);
    EXPECT_EQ(render->fragmentShaderString(), kOtherFragment);
    // The pair was set with a null vertex string, yet it is found under the full default text.
    EXPECT_TRUE(render->isExistWithVertexShaderString(ESBaseRender::baseRenderVertexShaderString(), kOtherFragment));
}

TEST_F(ESBaseRenderTest, RemovingTheCurrentProgramSwitchesToTheDefaultPairFirst)
{
    auto render = makeRender();
    const QString vertex = ESBaseRender::baseRenderVertexShaderString();
    ASSERT_TRUE(render->setVertexShaderString(vertex, kOtherFragment));
    // The pair removed here is the one in use, so the renderer has to move to another program or
    // it would keep a pointer to a deleted one.
    render->removeProgramWithVertexShaderString(vertex, kOtherFragment);
    EXPECT_EQ(render->programObjects().size(), 1u);
    EXPECT_EQ(render->fragmentShaderString(), ESBaseRender::baseRenderFrangmentShaderString());
    ASSERT_NE(render->program(), nullptr);
    // The current program must be the one owned by the single entry left in the cache.
    EXPECT_EQ(render->program(), render->programObjects().front()->program().get());
    render->removeProgramWithVertexShaderString(vertex, kOtherFragment); // absent: nothing happens
    EXPECT_EQ(render->programObjects().size(), 1u);
}

TEST_F(ESBaseRenderTest, AProgramThatDoesNotBuildKeepsThePreviousOne)
{
    auto render = makeRender();
    strokara::ESProgram *before = render->program();
    // The failed builds write to stderr; capturing it keeps the test output readable. The text
    // itself is not checked.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(render->setVertexShaderString(QString(), QStringLiteral("#version 150 core\nbroken")));
    EXPECT_EQ(ESBaseRender::initWithVertexShaderFromString(QString(), QStringLiteral("not glsl")), nullptr);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(render->program(), before);
    EXPECT_EQ(render->programObjects().size(), 1u);
    // Has to run before the resource root is moved below, because the default pair is read from
    // the resource files.
    EXPECT_NE(ESBaseRender::initWithVertexShaderFromString(QString(), QString()), nullptr);

    // Without its shader files the renderer has no default program.
    QTemporaryDir empty;
    // The root is shared by the whole process, so the default shaders are gone for everything that
    // follows in this test. TearDown clears the root and the next createContext sets it again.
    ResourceLocator::setRootDirectory(empty.path());
    EXPECT_TRUE(ESBaseRender::baseRenderVertexShaderString().isNull());
    testing::internal::CaptureStderr();
    EXPECT_EQ(ESBaseRender::initWithVertexShaderFromString(QString(), QString()), nullptr);
    testing::internal::GetCapturedStderr();
}

TEST_F(ESBaseRenderTest, ColoursTakeTheirRgbComponents)
{
    // Built without a size or shaders: colour, opacity and flow are plain state and need no
    // program.
    ESBaseRender render;
    EXPECT_EQ(render.opacity(), 1.0f);
    EXPECT_EQ(render.flow(), 1.0f);
    // QColor keeps 16 bits a component.
    render.setRenderColor(QColor::fromRgbF(0.25f, 0.5f, 0.75f, 0.1f));
    // The colour's alpha of 0.1 has no effect: red stays 0.25 and is not scaled down to 0.025.
    EXPECT_NEAR(render.red(), 0.25f, 1e-4);
    EXPECT_NEAR(render.green(), 0.5f, 1e-4);
    EXPECT_NEAR(render.blue(), 0.75f, 1e-4);
    // Zero saturation makes a grey, so after conversion from HSV all three components equal the
    // value, 0.5.
    render.setRenderColor(QColor::fromHsvF(0, 0, 0.5f));
    EXPECT_NEAR(render.red(), 0.5f, 1e-4);
    EXPECT_EQ(render.red(), render.green());
    EXPECT_EQ(render.red(), render.blue());
    // An invalid colour acts as black.
    render.setRenderColor(QColor());
    EXPECT_EQ(render.red() + render.green() + render.blue(), 0.0f);
}

TEST_F(ESBaseRenderTest, TipTexturesFromPicturesAndPixels)
{
    ESBaseRender render(QSizeF(64, 48));
    QList<QImage> pictures;
    for (int i = 0; i < 17; ++i) {
        QImage picture(8, 8, QImage::Format_RGBA8888_Premultiplied);
        // Only the seventeenth picture is green, and Qt::red has no green at all, so a single
        // nonzero green byte in the texture would prove that picture was drawn.
        picture.fill(i == 16 ? Qt::green : Qt::red);
        pictures.append(picture);
    }
    render.setTextureImages(pictures, GL_TEXTURE2);
    // numberOfTexture reports the pictures passed in, 17, while the texture's own count stops at
    // 16.
    EXPECT_EQ(render.numberOfTexture(), 17u);
    ASSERT_NE(render.texture(), nullptr);
    EXPECT_EQ(render.texture()->vertiesCount(), 16u);
    EXPECT_EQ(render.texture()->qualityType(), 1024u);
    EXPECT_EQ(render.textureUnit(), GLenum(GL_TEXTURE2));
    // glGetTexImage writes the entire level, so the buffer must hold 1024 by 1024 texels of four
    // bytes.
    std::vector<uint8_t> texels(size_t(1024) * 1024 * 4);
    gl->glBindTexture(GL_TEXTURE_2D, render.texture()->textureID());
    gl->glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    bool anyGreen = false;
    for (size_t i = 0; i < texels.size(); i += 4) anyGreen |= texels[i + 1] != 0;
    EXPECT_FALSE(anyGreen) << "only the first 16 pictures reach the texture";

    render.setTextureImages(pictures.mid(0, 5));
    EXPECT_EQ(render.texture()->qualityType(), 512u);
    // A single picture keeps its own 8 by 8 size instead of going into a 512 or 1024 sheet.
    render.setTextureImages(pictures.mid(0, 1));
    EXPECT_EQ(render.numberOfTexture(), 1u);
    EXPECT_EQ(render.texture()->pixSize(), QSize(8, 8));
    const GLuint kept = render.texture()->textureID();
    // An empty list and a null image are both ignored, so the earlier texture keeps its name.
    render.setTextureImages({});
    render.setTextureImage(QImage());
    EXPECT_EQ(render.texture()->textureID(), kept);

    const uint8_t pixels[4 * 4 * 4] = {};
    render.setTextureData(pixels, QSizeF(4, 4), GL_TEXTURE1);
    EXPECT_EQ(render.texture()->pixSize(), QSize(4, 4));
    EXPECT_EQ(render.textureUnit(), GLenum(GL_TEXTURE1));
}

TEST_F(ESBaseRenderTest, CopiesTheFramebufferIntoATexture)
{
    auto render = makeRender();
    render->setRenderColor(QColor(0, 0, 255));
    clearDisplay();
    const LPPoint dabs[] = {dab(10, 10, 4)};
    render->drawPoints(dabs, 1);
    GLuint texture = 0;
    // A zero name makes the call create a texture and store the new name through the pointer. The
    // display framebuffer is still bound from clearDisplay, and that is what gets copied.
    render->updateTextureAtOrigin(QPointF(0, 0), QSizeF(64, 48), &texture, GL_TEXTURE3);
    ASSERT_NE(texture, 0u);
    GLint width = 0, height = 0;
    gl->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    gl->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    EXPECT_EQ(width, 64);
    // Sides go up to a power of two: 48 becomes 64, and 64 stays.
    EXPECT_EQ(height, 64);
    std::vector<uint8_t> texels(size_t(64) * 64 * 4);
    gl->glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    // Canvas (10, 10) is GL row 37.
    EXPECT_EQ(texels[(size_t(37) * 64 + 10) * 4 + 2], 255);
    // GL row 10 is canvas row 37, far from the dab, so a copy stored upside down would fail here.
    EXPECT_EQ(texels[(size_t(10) * 64 + 10) * 4 + 2], 0);

    clearDisplay();
    // The texture exists now, so only the given part is refreshed. Its origin counts in GL rows
    // from the bottom: columns 8 and 9, rows 35 to 38. Column 10 lies just outside and keeps the
    // blue of the first copy.
    render->updateTextureAtOrigin(QPointF(8, 35), QSizeF(2, 4), &texture, GL_TEXTURE3);
    gl->glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    EXPECT_EQ(texels[(size_t(37) * 64 + 9) * 4 + 2], 0) << "the copied part is updated";
    EXPECT_EQ(texels[(size_t(37) * 64 + 10) * 4 + 2], 255) << "outside the part the old copy stays";
    EXPECT_EQ(gl->glGetError(), GLenum(GL_NO_ERROR));
    // The texture belongs to the caller, who has to delete it.
    gl->glDeleteTextures(1, &texture);
}

} // namespace
