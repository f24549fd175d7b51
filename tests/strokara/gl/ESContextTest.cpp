// The canvas context: target sizes, blend models, scissor boxes, read-back
// orientation and the GL error log line.

#include "tests/strokara/gl/CanvasGLFixture.h"

#include "strokara/gl/GLErrorLog.h"

#include <QtGui/QOpenGLContext>

#include <vector>

namespace {

using strokara::ESContext;
using strokara::test::CanvasGLFixture;

// Has no SetUp: each test calls createContext with the size it needs. The helpers below paint and
// check whole rows, which is enough to tell an upright read from a flipped one.
class ESContextTest : public CanvasGLFixture {
protected:
    // Fills the display buffer with blue and paints canvas row `row` red.
    void paintCanvasRow(int row)
    {
        context->beginRenderForType(ESContext::Display);
        gl->glClearColor(0, 0, 1, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        gl->glEnable(GL_SCISSOR_TEST);
        // GL counts rows from the bottom, so canvas row 0 of a 30-row buffer is GL row 29. The
        // scissor box confines the second glClear to that one row.
        gl->glScissor(0, context->backingHeight() - 1 - row, context->backingWidth(), 1);
        gl->glClearColor(1, 0, 0, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        // Ending the pass also switches the scissor test off, so later clears cover the whole
        // target again.
        context->finishRender();
    }
    // Packs each pixel with R in the top byte, so 0xff0000ff is opaque red and 0x0000ffff opaque
    // blue on any host. The block length must be a multiple of four, and an empty block passes.
    static bool allPixels(const std::vector<uint8_t> &block, uint32_t rgba)
    {
        for (size_t i = 0; i < block.size(); i += 4) {
            const uint32_t value = uint32_t(block[i]) << 24 | uint32_t(block[i + 1]) << 16 |
                                   uint32_t(block[i + 2]) << 8 | uint32_t(block[i + 3]);
            if (value != rgba) return false;
        }
        return true;
    }
};

TEST_F(ESContextTest, FractionalSizeGivesTruncatedCompleteTargets)
{
    // The .7 tells truncation from rounding: rounding would give 801.
    createContext(QSizeF(800.7, 600.2));
    EXPECT_EQ(context->backingWidth(), 800);
    EXPECT_EQ(context->backingHeight(), 600);
    EXPECT_EQ(context->openGLContext()->format().profile(), QSurfaceFormat::CoreProfile);

    GLint width = 0, height = 0;
    gl->glBindRenderbuffer(GL_RENDERBUFFER, context->renderBuffer());
    gl->glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
    gl->glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    // The layer textures have exactly the truncated size; unlike the framebuffer copies, they are
    // not enlarged to a power of two.
    for (const GLuint texture : {context->lineTexture(), context->subLineTexture(), context->smudgeTexture()}) {
        ASSERT_NE(texture, 0u);
        gl->glBindTexture(GL_TEXTURE_2D, texture);
        gl->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        gl->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        EXPECT_EQ(width, 800);
        EXPECT_EQ(height, 600);
    }
    // Types run from 0 to 3. Beginning a pass must bind a complete framebuffer, record the type
    // and set the viewport to the full target.
    for (unsigned type = 0; type < 4; ++type) {
        ASSERT_NE(context->frameBuffer(type), 0u);
        context->beginRenderForType(type);
        EXPECT_EQ(gl->glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE)) << type;
        EXPECT_EQ(context->currentRenderType(), type);
        GLint viewport[4];
        gl->glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], 800);
        EXPECT_EQ(viewport[3], 600);
    }
    context->beginRenderForType(9); // ignored
    // Type 3 came last in the loop, so the rejected 9 must leave it in place.
    EXPECT_EQ(context->currentRenderType(), 3u);
    EXPECT_EQ(gl->glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ESContextTest, IsCurrentContextFollowsWhichContextIsCurrent)
{
    createContext(QSizeF(8, 8));
    EXPECT_TRUE(context->isCurrentContext());

    ESContext other;
    ASSERT_TRUE(other.isValid());
    // Constructing a context must not leave it current; only changeToCurrentContext does that
    // here.
    EXPECT_FALSE(other.isCurrentContext());
    ASSERT_TRUE(other.changeToCurrentContext());
    EXPECT_TRUE(other.isCurrentContext());
    EXPECT_FALSE(context->isCurrentContext());

    // Leaves the thread with no current context at all. Both objects must then answer false, which
    // a flag stored by changeToCurrentContext would get wrong.
    other.openGLContext()->doneCurrent();
    EXPECT_FALSE(other.isCurrentContext());
    EXPECT_FALSE(context->isCurrentContext());
    ASSERT_TRUE(context->changeToCurrentContext());
    EXPECT_TRUE(context->isCurrentContext());
}

TEST_F(ESContextTest, EmptySizeFailsAndDestroyZeroesEveryName)
{
    auto empty = std::make_unique<ESContext>();
    ASSERT_TRUE(empty->isValid());
    testing::internal::CaptureStderr();
    // A zero width gives attachments that cannot be complete, so creation logs the message and
    // returns false.
    EXPECT_FALSE(empty->createBufferWithSize(QSizeF(0, 10)));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to make complete framebuffer object"),
              std::string::npos);
    // The failed attempt must not leave a texture name behind.
    EXPECT_EQ(empty->lineTexture(), 0u);

    createContext(QSizeF(16, 16));
    context->destoryBuffer();
    EXPECT_EQ(context->renderBuffer(), 0u);
    EXPECT_EQ(context->lineTexture(), 0u);
    EXPECT_EQ(context->smudgeTexture(), 0u);
    for (unsigned type = 0; type < 4; ++type) EXPECT_EQ(context->frameBuffer(type), 0u);
    // Destroying the buffers leaves the context itself usable, so new targets of another size can
    // be made on it.
    EXPECT_TRUE(context->createBufferWithSize(QSizeF(8, 4)));
    EXPECT_EQ(context->backingWidth(), 8);
}

TEST_F(ESContextTest, BlendModels)
{
    createContext(QSizeF(8, 8));
    // One blend model and the factor pair it must set, used for colour and alpha alike.
    struct Row {
        int model;
        GLenum source, destination;
    };
    // Model 0 only removes: a source alpha of 0.25 keeps 0.75 of the destination and adds nothing.
    // Model 1 lays a premultiplied source over it, and model 2 replaces it. Model 7 gets the same
    // factors as 1.
    for (const Row &row : {Row{0, GL_ZERO, GL_ONE_MINUS_SRC_ALPHA}, Row{1, GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
                           Row{2, GL_ONE, GL_ZERO}, Row{7, GL_ONE, GL_ONE_MINUS_SRC_ALPHA}}) {
        // Blending is switched off first, so the check after the next call proves that choosing a
        // model turns it on.
        ESContext::setEnable(false, GL_BLEND);
        ESContext::setBlendModelForType(row.model);
        EXPECT_TRUE(ESContext::enableForProporty(GL_BLEND));
        GLint values[6] = {};
        gl->glGetIntegerv(GL_BLEND_SRC_RGB, &values[0]);
        gl->glGetIntegerv(GL_BLEND_DST_RGB, &values[1]);
        gl->glGetIntegerv(GL_BLEND_SRC_ALPHA, &values[2]);
        gl->glGetIntegerv(GL_BLEND_DST_ALPHA, &values[3]);
        gl->glGetIntegerv(GL_BLEND_EQUATION_RGB, &values[4]);
        gl->glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &values[5]);
        EXPECT_EQ(GLenum(values[0]), row.source) << row.model;
        EXPECT_EQ(GLenum(values[1]), row.destination) << row.model;
        EXPECT_EQ(GLenum(values[2]), row.source) << row.model;
        EXPECT_EQ(GLenum(values[3]), row.destination) << row.model;
        EXPECT_EQ(GLenum(values[4]), GLenum(GL_FUNC_ADD));
        EXPECT_EQ(GLenum(values[5]), GLenum(GL_FUNC_ADD));
    }
    // The arguments are source and destination for colour, then source and destination for alpha.
    // The last row left GL_ONE_MINUS_SRC_ALPHA as the destination factor, so reading GL_ZERO shows
    // that this call took effect.
    ESContext::setBlendWithSCFactor(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
    // GL_ZERO is 0, so starting at -1 keeps a query that wrote nothing from passing.
    GLint dst = -1;
    gl->glGetIntegerv(GL_BLEND_DST_RGB, &dst);
    EXPECT_EQ(GLenum(dst), GLenum(GL_ZERO));
}

TEST_F(ESContextTest, ScissorBoxesInCanvasCoordinates)
{
    createContext(QSizeF(100, 100));
    GLint box[4];
    context->beginRenderForType(ESContext::Line);
    context->scissorRect(QRectF(10, 20, 30, 40));
    EXPECT_TRUE(ESContext::enableForProporty(GL_SCISSOR_TEST));
    // A one-pixel margin goes round the rectangle and y is flipped: x is 10 - 1 = 9, y is 100 -
    // (20 + 40) - 1 = 39, and the sides grow by 2 to 32 and 42.
    gl->glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(std::vector<GLint>(box, box + 4), (std::vector<GLint>{9, 39, 32, 42}));

    // Reference half the size: everything doubles before the one-pixel margin.
    context->scissorFromRect(QRectF(0, 0, 50, 50), QRectF(5, 10, 15, 20));
    // The scale is 100 / 50 = 2, so (5, 10, 15, 20) becomes the rectangle of the first case and
    // gives the same box.
    gl->glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(std::vector<GLint>(box, box + 4), (std::vector<GLint>{9, 39, 32, 42}));

    // Dabs widen by radius / 2 + 1: (30, 40) r 8 covers 25..35 x 35..45.
    const LPPoint dabs[] = {{{30, 40}, 8, {1, 1, 1}}};
    context->scissorForPoints(dabs, 1);
    // The scissor margin comes on top of the dab's own: x is 25 - 1 = 24, y is 100 - 45 - 1 = 54,
    // and each side is 10 + 2 = 12.
    gl->glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(std::vector<GLint>(box, box + 4), (std::vector<GLint>{24, 54, 12, 12}));

    // The display target scales to the view size.
    context->beginRenderForType(ESContext::Display);
    // The Line pass left the scissor test on. Starting a new pass has to clear it, or the old box
    // would clip drawing in the new target.
    EXPECT_FALSE(ESContext::enableForProporty(GL_SCISSOR_TEST));
    // Twice the buffer size, so the rectangle becomes (20, 40, 60, 80) and is flipped against a
    // height of 200: y is 200 - 120 - 1 = 79. The margin is added after scaling and stays one
    // pixel.
    context->setViewSize(QSizeF(200, 200));
    context->scissorRect(QRectF(10, 20, 30, 40));
    gl->glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(std::vector<GLint>(box, box + 4), (std::vector<GLint>{19, 79, 62, 82}));
    context->finishRender();
    EXPECT_FALSE(ESContext::enableForProporty(GL_SCISSOR_TEST));
}

TEST_F(ESContextTest, ReadBackRowsComeFromTheCanvasRowsAsked)
{
    createContext(QSizeF(40, 30));
    const int w = 40, h = 30;
    paintCanvasRow(0);
    std::vector<uint8_t> row(size_t(w) * 4);
    // Row 0 is the top of the canvas, so the read has to flip y to reach the painted GL row 29.
    context->readData(row.data(), QRectF(0, 0, w, 1));
    EXPECT_TRUE(allPixels(row, 0xff0000ff)) << "top canvas row";
    context->readData(row.data(), QRectF(0, h - 1, w, 1));
    EXPECT_TRUE(allPixels(row, 0x0000ffff)) << "bottom canvas row";

    // A block comes bottom row first: its last row is the canvas's top.
    std::vector<uint8_t> block(size_t(w) * 3 * 4);
    // Only the start of the block is flipped, not the order of its rows. The final 160 bytes hold
    // canvas row 0, in red, and the first 160 hold canvas row 2, in blue.
    context->readData(block.data(), QRectF(0, 0, w, 3));
    EXPECT_TRUE(allPixels(std::vector<uint8_t>(block.end() - w * 4, block.end()), 0xff0000ff));
    EXPECT_TRUE(allPixels(std::vector<uint8_t>(block.begin(), block.begin() + w * 4), 0x0000ffff));

    // Nothing is read for a rect outside the buffer or thinner than a pixel.
    std::vector<uint8_t> untouched(size_t(w) * 4, 7);
    // As wide as the buffer but starting at 1, so it ends at column 41 of 40. The read is refused
    // as a whole, not clipped.
    context->readData(untouched.data(), QRectF(1, 0, w, 1));
    context->readData(untouched.data(), QRectF(10, 10, 0.5, 20));
    context->readData(nullptr, QRectF(0, 0, w, 1));
    EXPECT_TRUE(std::all_of(untouched.begin(), untouched.end(), [](uint8_t b) { return b == 7; }));
    EXPECT_FALSE(context->isEnableRect(QRectF(10, 10, 0.5, 20)));
    // The edges are inclusive: a rectangle that exactly covers the buffer is accepted.
    EXPECT_TRUE(context->isEnableRect(QRectF(0, 0, w, h)));
}

TEST_F(ESContextTest, ImagesAreUprightAndTheDisplayFormIsNot)
{
    createContext(QSizeF(40, 30));
    paintCanvasRow(2);
    EXPECT_TRUE(context->newCGImageWithRect(QRectF(1, 0, 40, 10)).isNull()) << "one pixel beyond the right edge";
    // Narrower than the buffer, so the image's row length differs from the buffer's. Rows 1 and 2
    // must still come out blue and red, counted from the top.
    const QImage part = context->newCGImageWithRect(QRectF(0, 0, 39, 10));
    ASSERT_EQ(part.size(), QSize(39, 10));
    EXPECT_EQ(part.format(), QImage::Format_RGBA8888_Premultiplied);
    EXPECT_EQ(part.pixel(5, 2), qRgba(255, 0, 0, 255));
    EXPECT_EQ(part.pixel(5, 1), qRgba(0, 0, 255, 255));

    const QImage whole = context->image();
    ASSERT_EQ(whole.size(), QSize(40, 30));
    EXPECT_EQ(whole.pixel(0, 2), qRgba(255, 0, 0, 255));
    EXPECT_EQ(context->imageForType(ESContext::Display), whole);
    // This form keeps GL's row order, so canvas row 2 is found at 30 - 1 - 2 = 27. Mirroring it
    // vertically must give the upright image.
    const QImage asRead = context->newCGImageForType(ESContext::Display);
    EXPECT_EQ(asRead.pixel(0, 30 - 1 - 2), qRgba(255, 0, 0, 255));
    EXPECT_EQ(asRead.mirrored(false, true), whole);
    // Type 4 is one past the last target and gives a null image.
    EXPECT_TRUE(context->newCGImageForType(4).isNull());

    // A caller's block stays as it is; its image stands upright.
    std::vector<uint8_t> block(size_t(40) * 30 * 4);
    context->readData(block.data(), QRectF(0, 0, 40, 30));
    const std::vector<uint8_t> copy = block;
    // The block has its bottom row first, as readData delivers it. The flip must happen in the
    // image's own memory, since the caller's bytes are compared with a copy afterwards.
    EXPECT_EQ(ESContext::newCGImageWithData(block.data(), QSizeF(40, 30)), whole);
    EXPECT_EQ(block, copy);
    EXPECT_TRUE(ESContext::newCGImageWithData(nullptr, QSizeF(40, 30)).isNull());
}

TEST_F(ESContextTest, LayerTargetsReadBackByType)
{
    createContext(QSizeF(16, 8));
    context->beginRenderForType(ESContext::SubLine);
    gl->glClearColor(0, 1, 0, 1);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    // The Display pass stays open while the SubLine target is read below, so the read has to
    // switch framebuffers and then switch back. The two clear colours show which target each image
    // came from.
    context->beginRenderForType(ESContext::Display);
    gl->glClearColor(0, 0, 0, 0);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    const QImage layer = context->imageForType(ESContext::SubLine);
    ASSERT_EQ(layer.size(), QSize(16, 8));
    EXPECT_EQ(layer.pixel(3, 3), qRgba(0, 255, 0, 255));
    EXPECT_EQ(context->image().pixel(3, 3), 0u);
    // Reading leaves the pass's framebuffer bound.
    GLint bound = 0;
    // GL_FRAMEBUFFER_BINDING reports the draw framebuffer, the one later draws of the open pass
    // would go to.
    gl->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(GLuint(bound), context->frameBuffer(ESContext::Display));
}

TEST_F(ESContextTest, CopiesTheFramebufferIntoAPowerOfTwoTexture)
{
    createContext(QSizeF(20, 10));
    paintCanvasRow(0);
    // paintCanvasRow has ended its pass, so Display must be begun again to be the source of the
    // copy.
    context->beginRenderForType(ESContext::Display);
    GLuint texture = 0;
    // With no texture yet, the position and size do not limit the copy: texel (0, 9) below lies
    // outside the 4 by 4 part at (10, 5) and still holds the red row. The sides become powers of
    // two, 20 to 32 and 10 to 16.
    context->updateTextureAtPosition(QPointF(10, 5), QSizeF(4, 4), &texture, GL_TEXTURE3);
    ASSERT_NE(texture, 0u);
    GLint width = 0, height = 0;
    gl->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    gl->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    EXPECT_EQ(width, 32);
    EXPECT_EQ(height, 16);
    std::vector<uint8_t> texels(size_t(32) * 16 * 4);
    gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl->glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    // Returns only the red byte, which is enough to tell the red row from the blue rest. The
    // factor 32 is the enlarged texture width, not the canvas width of 20.
    const auto texel = [&](int x, int y) { return texels[(size_t(y) * 32 + x) * 4]; };
    EXPECT_EQ(texel(0, 9), 255); // GL row 9 is canvas row 0, red
    // GL row 8 is canvas row 1, which is blue and has no red.
    EXPECT_EQ(texel(0, 8), 0);

    // A region partly outside the buffer is clipped, not an error.
    context->updateTextureAtPosition(QPointF(1, 1), QSizeF(8, 8), &texture, GL_TEXTURE3);
    EXPECT_EQ(gl->glGetError(), GLenum(GL_NO_ERROR));
    gl->glDeleteTextures(1, &texture);
}

TEST_F(ESContextTest, PendingGLErrorsAreLoggedOneLineEach)
{
    createContext(QSizeF(8, 8));
    gl->glEnable(0x1234);                       // GL_INVALID_ENUM
    gl->glBindTexture(GL_TEXTURE_2D, 0x7fffff); // GL_INVALID_OPERATION? core: not a generated name
    testing::internal::CaptureStderr();
    // Takes the pending errors off GL's list, prints one line for each and returns how many there
    // were. The file name and line number are printed as passed in.
    const int count = strokara::logPendingGLErrors("ESContext.cpp", 42);
    const std::string log = testing::internal::GetCapturedStderr();
    // At least one, not exactly two: the unknown enum surely raises an error, while the second
    // call is not relied on to do so.
    ASSERT_GE(count, 1);
    // rfind with position 0 matches only at the very start, so the log has to open with this line
    // whatever follows it.
    EXPECT_EQ(log.rfind("GLError GL_INVALID_ENUM set in File:ESContext.cpp Line:42\n", 0), 0u) << log;
    // The first call emptied the list, so nothing is left to report.
    EXPECT_EQ(strokara::logPendingGLErrors("x", 1), 0);
    EXPECT_STREQ(strokara::glErrorName(0x505), "GL_OUT_OF_MEMORY");
    EXPECT_STREQ(strokara::glErrorName(0x506), "GL_INVALID_FRAMEBUFFER_OPERATION");
    EXPECT_STREQ(strokara::glErrorName(0x1234), "(ERROR: Unknown Error Enum)");
}

} // namespace
