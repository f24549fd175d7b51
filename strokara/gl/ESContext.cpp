/*
 * Owns an offscreen OpenGL context and the four targets the canvas paints into: a display
 * renderbuffer and three texture-backed layers for line, sub line and smudge. Once the buffers are
 * created, a caller picks a target with beginRenderForType(), sets blending and scissor, draws,
 * and ends with finishRender(). The blend, scissor and texture helpers act on whatever context and
 * target are current, so they depend on that first step. Callers use top-left coordinates, which
 * are flipped for GL's bottom-left origin. An optional semaphore is held while targets are
 * created, resized, deleted or read by readData().
 */
#include "strokara/gl/ESContext.h"

#include "strokara/gl/GLErrorLog.h"
#include "strokara/gl/GLFunctions.h"

#include <QtCore/QSemaphore>
#include <QtCore/QThread>
#include <QtGui/QOffscreenSurface>
#include <QtGui/QOpenGLContext>
#include <QtGui/QSurfaceFormat>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

namespace strokara {

// Waits on the optional buffer semaphore for one scope and signals it on every way out.
class ESContext::Access {
public:
    // A null semaphore turns the guard into a no-op. The guard is not re-entrant: with a single
    // permit, a method that holds it and calls another that takes it would wait forever.
    explicit Access(QSemaphore *semaphore) : m_semaphore(semaphore)
    {
        if (m_semaphore) m_semaphore->acquire();
    }
    ~Access()
    {
        if (m_semaphore) m_semaphore->release();
    }
    // A copy would signal the semaphore a second time for one wait.
    Access(const Access &) = delete;
    Access &operator=(const Access &) = delete;

private:
    QSemaphore *m_semaphore;
};

namespace {

// Matches the bytes glReadPixels delivers for GL_RGBA with GL_UNSIGNED_BYTE. Premultiplied also
// fits the default blend model, which adds the source colour without scaling it by its alpha.
constexpr QImage::Format kPixelFormat = QImage::Format_RGBA8888_Premultiplied;

QSurfaceFormat canvasFormat()
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(3, 2);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setAlphaBufferSize(8);
    // Drawing goes into framebuffer objects with nothing but a colour attachment, so depth and
    // stencil would be unused.
    format.setDepthBufferSize(0);
    format.setStencilBufferSize(0);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    return format;
}

// min with the upper bound, then max with 0, then truncation.
int clampToRange(float value, int upper)
{
    return int(std::max(0.0f, std::min(value, float(upper))));
}

// Keeps the framebuffer binding of the caller across a read.
class FramebufferRestore {
public:
    explicit FramebufferRestore(QOpenGLFunctions_3_2_Core *gl) : m_gl(gl)
    {
        // This query returns the draw binding, and the destructor binds it for drawing and reading
        // alike. The context has to stay current for the guard's whole life.
        m_gl->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_binding);
    }
    ~FramebufferRestore() { m_gl->glBindFramebuffer(GL_FRAMEBUFFER, GLuint(m_binding)); }
    FramebufferRestore(const FramebufferRestore &) = delete;
    FramebufferRestore &operator=(const FramebufferRestore &) = delete;

private:
    QOpenGLFunctions_3_2_Core *m_gl;
    GLint m_binding = 0;
};

} // namespace

ESContext::ESContext()
{
    const QSurfaceFormat format = canvasFormat();
    m_surface = std::make_unique<QOffscreenSurface>();
    // Surface and context get the same format, since makeCurrent() needs the two to be compatible.
    m_surface->setFormat(format);
    // Qt requires create() to be called on the GUI thread on platforms where a window backs the
    // surface, so construct this object there.
    m_surface->create();
    m_context = std::make_unique<QOpenGLContext>();
    m_context->setFormat(format);
    // A failure is only logged and the object lives on. isValid() then returns false, and so does
    // changeToCurrentContext(), which makes the drawing methods return early.
    if (!m_context->create()) std::fprintf(stderr, "Failed to create the OpenGL 3.2 core context\n");
}

ESContext::~ESContext()
{
    // The GL objects have to go while the context still exists, so this runs before the context is
    // released and the members are destroyed.
    destoryBuffer();
    if (isCurrentContext()) m_context->doneCurrent();
}

bool ESContext::isValid() const
{
    if (!m_context || !m_context->isValid()) return false;
    // Checks what was actually granted, because the format asked for is only a request and a
    // driver may return a different version or profile.
    const QSurfaceFormat format = m_context->format();
    return format.version() >= qMakePair(3, 2) && format.profile() == QSurfaceFormat::CoreProfile;
}

bool ESContext::changeToCurrentContext()
{
    if (!m_context || !m_context->isValid() || !m_surface->isValid()) return false;
    return m_context->makeCurrent(m_surface.get());
}

bool ESContext::isCurrentContext() const
{
    return m_context && QOpenGLContext::currentContext() == m_context.get();
}

// Tests the framebuffer bound at the moment, so bind the right one first. The callers pass the
// target type as step, and that number is what appears after "line" in the message.
bool ESContext::checkComplete(QOpenGLFunctions_3_2_Core *gl, int step)
{
    const GLenum status = gl->glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_COMPLETE) return true;
    std::fprintf(stderr, "Failed to make complete framebuffer object %x, line %d\n", status, step);
    std::fflush(stderr);
    return false;
}

GLuint ESContext::generateFramebuffer(QOpenGLFunctions_3_2_Core *gl)
{
    GLuint name = 0;
    gl->glGenFramebuffers(1, &name);
    // A name of 0 means that none was generated. It waits 16 ms (1000 / 60 in whole numbers) and
    // tries once more; the result can still be 0.
    if (name == 0) {
        QThread::msleep(1000 / 60);
        gl->glGenFramebuffers(1, &name);
    }
    return name;
}

// Builds one texture-backed layer. On failure the new names stay in the members, so a later
// destoryBuffer() can still delete them.
bool ESContext::createLayerTarget(QOpenGLFunctions_3_2_Core *gl, unsigned type, GLuint *texture)
{
    m_frameBuffer[type] = generateFramebuffer(gl);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, m_frameBuffer[type]);
    gl->glGenTextures(1, texture);
    gl->glBindTexture(GL_TEXTURE_2D, *texture);
    // GL's default minifying filter expects mipmaps. These layers have a single level, so without
    // this setting the texture would be incomplete and could not be sampled.
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A null pointer reserves storage without filling it, so the contents are undefined until the
    // layer is cleared or painted.
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_backingWidth, m_backingHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
    gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, *texture, 0);
    const bool complete = checkComplete(gl, int(type));
    gl->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    return complete;
}

bool ESContext::createBufferWithSize(QSizeF size)
{
    if (!changeToCurrentContext()) return false;
    QOpenGLFunctions_3_2_Core *gl = currentGL();
    if (!gl) return false;
    // Targets made before are replaced, not leaked.
    destoryBuffer();
    // Taken only after destoryBuffer() has returned, because that method takes the same semaphore
    // itself.
    Access access(m_bufferAccess.get());

    gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl->glBindRenderbuffer(GL_RENDERBUFFER, 0);

    m_frameBuffer[Display] = generateFramebuffer(gl);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, m_frameBuffer[Display]);
    gl->glGenRenderbuffers(1, &m_renderBuffer);
    if (m_renderBuffer == 0) {
        QThread::msleep(1000 / 60);
        gl->glGenRenderbuffers(1, &m_renderBuffer);
    }
    gl->glBindRenderbuffer(GL_RENDERBUFFER, m_renderBuffer);
    const bool finite = std::isfinite(size.width()) && std::isfinite(size.height());
    // NaN and infinity become 0, and the clamp keeps the conversion to int defined. The fraction
    // is dropped, so 800.9 gives 800. A size of 0 then fails the completeness check and the method
    // returns false.
    m_backingWidth = finite ? int(std::clamp(size.width(), 0.0, double(INT32_MAX))) : 0;
    m_backingHeight = finite ? int(std::clamp(size.height(), 0.0, double(INT32_MAX))) : 0;
    gl->glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, m_backingWidth, m_backingHeight);
    gl->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_renderBuffer);
    const bool displayComplete = checkComplete(gl, Display);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl->glBindRenderbuffer(GL_RENDERBUFFER, 0);
    // Zero or oversized storage shows as an error besides the incomplete framebuffer.
    while (gl->glGetError() != GL_NO_ERROR) {
    }
    // What has been created so far stays in the members and is removed by the next
    // destoryBuffer().
    if (!displayComplete) return false;

    if (!createLayerTarget(gl, Line, &m_lineTexture)) return false;
    if (!createLayerTarget(gl, SubLine, &m_sublineTexture)) return false;
    if (!createLayerTarget(gl, Smudge, &m_smudgeTexture)) return false;

    // On success the Display target is left bound, in step with m_currentRenderType.
    gl->glBindFramebuffer(GL_FRAMEBUFFER, m_frameBuffer[Display]);
    m_currentRenderType = Display;
    return true;
}

// Gives the existing targets new storage under the same GL names, so textures bound elsewhere by
// name stay valid. Their contents are lost. It returns false when no buffers have been created
// yet.
bool ESContext::resizeWithSize(QSizeF size)
{
    if (!changeToCurrentContext()) return false;
    QOpenGLFunctions_3_2_Core *gl = currentGL();
    if (!gl || m_frameBuffer[Display] == 0) return false;
    Access access(m_bufferAccess.get());
    m_backingWidth = int(std::max(0.0, size.width()));
    m_backingHeight = int(std::max(0.0, size.height()));
    // Forces readTarget() to allocate its scratch buffer again at the new size.
    m_data.clear();

    gl->glBindRenderbuffer(GL_RENDERBUFFER, m_renderBuffer);
    gl->glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, m_backingWidth, m_backingHeight);
    gl->glBindRenderbuffer(GL_RENDERBUFFER, 0);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, m_frameBuffer[Display]);
    bool complete = checkComplete(gl, Display);
    // The smudge layer is resized too: its pass expects it at the backing size.
    const GLuint textures[] = {0, m_lineTexture, m_sublineTexture, m_smudgeTexture};
    // The type serves as the index into the texture list; slot 0 is a filler because Display has a
    // renderbuffer. The loop stops at the first incomplete layer, leaving the later ones at their
    // old size.
    for (unsigned type = Line; complete && type <= Smudge; ++type) {
        gl->glBindTexture(GL_TEXTURE_2D, textures[type]);
        gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_backingWidth, m_backingHeight, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, nullptr);
        gl->glBindTexture(GL_TEXTURE_2D, 0);
        gl->glBindFramebuffer(GL_FRAMEBUFFER, m_frameBuffer[type]);
        complete = checkComplete(gl, int(type));
    }
    // Drains the pending GL errors so that a failed allocation does not show up in a later,
    // unrelated check.
    while (gl->glGetError() != GL_NO_ERROR) {
    }
    // Returns to the target the caller was working on, since the loop has bound others.
    gl->glBindFramebuffer(GL_FRAMEBUFFER, m_frameBuffer[m_currentRenderType]);
    return complete;
}

void ESContext::destoryBuffer()
{
    if (!m_context || !m_context->isValid()) return;
    const bool any = m_renderBuffer || m_lineTexture || m_sublineTexture || m_smudgeTexture ||
                     std::any_of(m_frameBuffer.begin(), m_frameBuffer.end(), [](GLuint n) { return n != 0; });
    // Returns before the semaphore and the context are touched, so a second call, or one before
    // any creation, does nothing.
    if (!any) return;
    Access access(m_bufferAccess.get());
    if (!changeToCurrentContext()) return;
    QOpenGLFunctions_3_2_Core *gl = currentGL();
    if (!gl) return;
    // Detaches the texture before deleting it. GL detaches a deleted texture by itself only from
    // the framebuffer bound at that time; any other would keep its storage alive.
    const auto deleteLayer = [gl, this](unsigned type, GLuint *texture) {
        if (*texture == 0) return;
        gl->glBindFramebuffer(GL_FRAMEBUFFER, m_frameBuffer[type]);
        gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        gl->glBindFramebuffer(GL_FRAMEBUFFER, 0);
        gl->glDeleteTextures(1, texture);
        *texture = 0;
    };
    // The layers have to go before the framebuffers, because the lambda binds each layer's
    // framebuffer to detach its texture.
    deleteLayer(Smudge, &m_smudgeTexture);
    deleteLayer(SubLine, &m_sublineTexture);
    deleteLayer(Line, &m_lineTexture);
    if (m_renderBuffer) {
        gl->glBindFramebuffer(GL_FRAMEBUFFER, m_frameBuffer[Display]);
        gl->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
        gl->glBindFramebuffer(GL_FRAMEBUFFER, 0);
        gl->glDeleteRenderbuffers(1, &m_renderBuffer);
        m_renderBuffer = 0;
    }
    gl->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    for (GLuint &name : m_frameBuffer) {
        if (name) gl->glDeleteFramebuffers(1, &name);
        // Zeroed names are what the early exit above looks for on the next call.
        name = 0;
    }
}

void ESContext::beginRenderForType(unsigned type)
{
    if (type >= kRenderTypeCount) return;
    // Recorded even if the context cannot be made current, so the scissor methods and
    // resizeWithSize() already refer to this target.
    m_currentRenderType = type;
    if (!changeToCurrentContext()) return;
    QOpenGLFunctions_3_2_Core *gl = currentGL();
    gl->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl->glBindRenderbuffer(GL_RENDERBUFFER, 0);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, m_frameBuffer[type]);
    // The viewport covers the full backing size whatever the previous pass had set.
    gl->glViewport(0, 0, m_backingWidth, m_backingHeight);
    // Removes the clip left by an earlier pass. A caller that wants one has to set its scissor
    // after this method.
    gl->glDisable(GL_SCISSOR_TEST);
}

void ESContext::finishRender()
{
    if (!changeToCurrentContext()) return;
    QOpenGLFunctions_3_2_Core *gl = currentGL();
    // A flush hands the commands to the driver without waiting for them; glReadPixels does its own
    // waiting when pixels are read back.
    gl->glFlush();
    gl->glDisable(GL_SCISSOR_TEST);
}

void ESContext::setEnable(bool enable, GLenum capability)
{
    QOpenGLFunctions_3_2_Core *gl = currentGL();
    if (!gl) return;
    if (bool(gl->glIsEnabled(capability)) == enable) return;
    if (enable)
        gl->glEnable(capability);
    else
        gl->glDisable(capability);
}

bool ESContext::enableForProporty(GLenum capability)
{
    QOpenGLFunctions_3_2_Core *gl = currentGL();
    return gl && gl->glIsEnabled(capability);
}

void ESContext::setBlendModeWithColorEquation(GLenum colorEquation, GLenum alphaEquation)
{
    QOpenGLFunctions_3_2_Core *gl = currentGL();
    if (!gl) return;
    gl->glEnable(GL_BLEND);
    gl->glBlendEquationSeparate(colorEquation, alphaEquation);
}

void ESContext::setBlendWithSCFactor(GLenum srcColor, GLenum dstColor, GLenum srcAlpha, GLenum dstAlpha)
{
    QOpenGLFunctions_3_2_Core *gl = currentGL();
    if (!gl) return;
    gl->glEnable(GL_BLEND);
    gl->glBlendFuncSeparate(srcColor, dstColor, srcAlpha, dstAlpha);
}

void ESContext::setBlendWithSFactor(GLenum src, GLenum dst)
{
    QOpenGLFunctions_3_2_Core *gl = currentGL();
    if (!gl) return;
    gl->glEnable(GL_BLEND);
    gl->glBlendFunc(src, dst);
}

void ESContext::setBlendModelForType(int model)
{
    setBlendModeWithColorEquation(GL_FUNC_ADD, GL_FUNC_ADD);
    switch (model) {
    // Erases: the target is scaled by one minus the source alpha and nothing is added. A target
    // alpha of 0.8 under a source alpha of 0.25 becomes 0.6.
    case 0: setBlendWithSCFactor(GL_ZERO, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE_MINUS_SRC_ALPHA); break;
    // Replaces the target with the source, alpha included.
    case 2: setBlendWithSCFactor(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO); break;
    // Paints premultiplied colour over the target: a source alpha of 0.5 over 0.8 gives 0.5 + 0.8
    // * 0.5 = 0.9.
    default: setBlendWithSCFactor(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA); break;
    }
}

// Converts a rectangle in reference coordinates to a GL scissor box with a one-pixel margin. With
// both sizes at 1000 by 500, the rectangle at (100, 50) of 200 by 100 spans 99 to 301 across and
// 49 to 151 down, so glScissor gets (99, 349, 202, 102).
void ESContext::scissorFromRect(QRectF reference, QRectF rect)
{
    QOpenGLFunctions_3_2_Core *gl = currentGL();
    if (!gl) return;
    double width = m_backingWidth, height = m_backingHeight;
    // The display target scales to the view's size; before the view has
    // told it, the backing size stands in.
    if (m_currentRenderType == Display && !m_viewSize.isEmpty()) {
        width = m_viewSize.width();
        height = m_viewSize.height();
    }
    // An empty reference gives a scale of 1, which avoids a division by zero.
    const double sx = reference.width() > 0 ? width / reference.width() : 1.0;
    const double sy = reference.height() > 0 ? height / reference.height() : 1.0;
    const QRectF r = rect.normalized();
    const double minX = std::trunc(r.left()), minY = std::trunc(r.top());
    const double maxX = std::trunc(r.right()), maxY = std::trunc(r.bottom());
    // The margin is taken off after scaling, and the outer max keeps the edge at 0 or more.
    const int x0 = int(std::max(0.0, std::min(minX * sx, width) - 1));
    const int y0 = int(std::max(0.0, std::min(minY * sy, height) - 1));
    // Never below the left edge, because glScissor rejects a negative width with an error and
    // would leave the old box in place.
    const int x1 = std::max(x0, int(std::min(std::max(0.0, maxX * sx) + 1, width)));
    const int y1 = std::max(y0, int(std::min(std::max(0.0, maxY * sy) + 1, height)));
    gl->glEnable(GL_SCISSOR_TEST);
    // GL counts rows from the bottom, so the lower edge y1 becomes the box's origin.
    gl->glScissor(x0, int(height - y1), x1 - x0, y1 - y0);
}

void ESContext::scissorRect(QRectF rect) { scissorFromRect(QRectF(0, 0, m_backingWidth, m_backingHeight), rect); }

void ESContext::scissorFromRect(QRectF reference, const LPPoint *points, unsigned count)
{
    // Starts inside out, so that the first point can move the limits. With no points the rectangle
    // has a negative size, which the overload below turns into the whole reference area, so
    // nothing is clipped away.
    double minX = reference.width(), minY = reference.height(), maxX = 0, maxY = 0;
    for (unsigned i = 0; points && i < count; ++i) {
        // Half the radius plus one pixel on each side: a dab of radius 20 at x = 100 spans 89 to
        // 111.
        const double extent = points[i].radius / 2.0 + 1.0;
        minX = std::min(minX, points[i].position.x - extent);
        minY = std::min(minY, points[i].position.y - extent);
        maxX = std::max(maxX, points[i].position.x + extent);
        maxY = std::max(maxY, points[i].position.y + extent);
    }
    scissorFromRect(reference, QRectF(minX, minY, maxX - minX, maxY - minY));
}

void ESContext::scissorForPoints(const LPPoint *points, unsigned count)
{
    scissorFromRect(QRectF(0, 0, m_backingWidth, m_backingHeight), points, count);
}

// Keeps a texture copy of the bound framebuffer. The first call, with a zero name, creates the
// texture and copies the whole buffer; later calls copy only the region around center. The caller
// owns the name written to *texture.
void ESContext::updateTextureAtPosition(QPointF center, QSizeF size, GLuint *texture, GLenum unit)
{
    QOpenGLFunctions_3_2_Core *gl = currentGL();
    if (!gl || !texture) return;
    gl->glActiveTexture(unit);
    gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const int textureWidth = nextPowerOfTwo(m_backingWidth);
    const int textureHeight = nextPowerOfTwo(m_backingHeight);
    if (*texture) {
        gl->glBindTexture(GL_TEXTURE_2D, *texture);
        // The region, clipped to the buffer (a copy outside it is an error).
        int x = int(center.x() - size.width() / 2);
        // Flips center to GL's origin: with a backing height of 600, a center y of 100 and a
        // height of 40, the region starts at row 480.
        int y = int(m_backingHeight - center.y() - size.height() / 2);
        // The far edge is computed before the near one is clamped, so a region that sticks out
        // shrinks instead of shifting: x = -10 with a width of 40 leaves columns 0 to 29.
        int x1 = std::min(x + int(size.width()), m_backingWidth);
        int y1 = std::min(y + int(size.height()), m_backingHeight);
        x = std::max(0, x);
        y = std::max(0, y);
        // Source and destination positions are equal, so a pixel sits at the same place in the
        // texture as in the buffer.
        if (x1 > x && y1 > y) gl->glCopyTexSubImage2D(GL_TEXTURE_2D, 0, x, y, x, y, x1 - x, y1 - y);
    } else {
        gl->glGenTextures(1, texture);
        gl->glBindTexture(GL_TEXTURE_2D, *texture);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        // Power-of-two storage; only the buffer's area is copied into it.
        gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, textureWidth, textureHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         nullptr);
        gl->glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, m_backingWidth, m_backingHeight);
    }
    // Needed after each copy, since the minifying filter samples the smaller levels, which would
    // otherwise be missing or show old pixels.
    gl->glGenerateMipmap(GL_TEXTURE_2D);
}

bool ESContext::isEnableRect(QRectF rect) const
{
    // Written as negated comparisons so that a NaN size is rejected too.
    if (!(rect.width() >= 1) || !(rect.height() >= 1)) return false;
    return rect.left() >= 0 && rect.top() >= 0 && rect.right() <= m_backingWidth &&
           rect.bottom() <= m_backingHeight;
}

QRect ESContext::gRectWithVRect(QRectF rect) const
{
    const QRectF r = rect.normalized();
    const int x = int(r.left());
    const int y = int(m_backingHeight - r.bottom());
    const int width = int(r.right()) - int(r.left());
    // Taken from the two truncated edges, not from the rectangle's height. For a backing height of
    // 600, a top of 20 and a height of 50, the rows run from 530 to 580.
    const int height = int(m_backingHeight - r.top()) - int(m_backingHeight - r.bottom());
    return QRect(x, y, width, height);
}

// Reads display pixels into the caller's memory, bottom row first. When the rectangle is not
// wholly inside the target the buffer is left untouched and no error is reported. The buffer needs
// 4 bytes for each pixel of the truncated width and height.
void ESContext::readData(void *buffer, QRectF rect)
{
    if (!buffer) return;
    Access access(m_bufferAccess.get());
    if (!isEnableRect(rect) || !changeToCurrentContext()) return;
    QOpenGLFunctions_3_2_Core *gl = currentGL();
    FramebufferRestore restore(gl);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, m_frameBuffer[Display]);
    // Rows are packed without padding, which the image builders rely on with their stride of width
    // times 4.
    gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const QRect g = gRectWithVRect(rect);
    const int x = clampToRange(std::nearbyint(float(g.x())), m_backingWidth);
    const int y = clampToRange(std::nearbyint(float(g.y())), m_backingHeight);
    int width = clampToRange(std::nearbyint(float(g.x() + g.width())) - x, m_backingWidth);
    int height = clampToRange(std::nearbyint(float(g.y() + g.height())) - y, m_backingHeight);
    // A fractional rect can cover one pixel more than its size: the caller's
    // buffer holds the rect's size, so never read beyond it.
    width = std::min(width, int(rect.width()));
    height = std::min(height, int(rect.height()));
    gl->glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, buffer);
}

QImage ESContext::newCGImageWithRect(QRectF rect)
{
    if (!isEnableRect(rect)) return {};
    const int width = int(rect.width()), height = int(rect.height());
    QByteArray block;
    try {
        // Zero-filled, so if readData() returns without reading, the image is fully transparent
        // instead of holding random bytes. The widened first factor keeps the product from
        // overflowing int.
        block = QByteArray(qsizetype(width) * 4 * height, '\0');
    } catch (const std::bad_alloc &) {
        STROKARA_LOG_ALLOCATION_FAILURE();
        return {};
    }
    readData(block.data(), rect);
    return newCGImageWithData(block.constData(), QSizeF(width, height));
}

QImage ESContext::image() { return newCGImageWithRect(QRectF(0, 0, m_backingWidth, m_backingHeight)); }

// Reads one whole target into the shared scratch buffer m_data, bottom row first. The next call
// overwrites it, so its users have to build their image before reading again.
bool ESContext::readTarget(unsigned type)
{
    if (type >= kRenderTypeCount || m_backingWidth < 1 || m_backingHeight < 1) return false;
    const qsizetype size = qsizetype(m_backingWidth) * m_backingHeight * 4;
    // The allocation is reused while the backing size stays the same.
    if (m_data.size() != size) {
        try {
            m_data = QByteArray(size, '\0');
        } catch (const std::bad_alloc &) {
            STROKARA_LOG_ALLOCATION_FAILURE();
            return false;
        }
    }
    if (!changeToCurrentContext()) return false;
    QOpenGLFunctions_3_2_Core *gl = currentGL();
    FramebufferRestore restore(gl);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, m_frameBuffer[type]);
    gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl->glReadPixels(0, 0, m_backingWidth, m_backingHeight, GL_RGBA, GL_UNSIGNED_BYTE, m_data.data());
    return true;
}

QImage ESContext::newCGImageForType(unsigned type)
{
    // Unlike imageForType(), the rows stay in GL order, so the first row of this image is the
    // bottom of the canvas.
    if (!readTarget(type)) return {};
    // A deep copy: the scratch buffer is reused by the next read.
    return QImage(reinterpret_cast<const uchar *>(m_data.constData()), m_backingWidth, m_backingHeight,
                  qsizetype(m_backingWidth) * 4, kPixelFormat)
        .copy();
}

QImage ESContext::imageForType(unsigned type)
{
    if (!readTarget(type)) return {};
    return newCGImageWithData(m_data.constData(), QSizeF(m_backingWidth, m_backingHeight));
}

QImage ESContext::newCGImageWithData(const void *buffer, QSizeF size)
{
    const int width = int(size.width()), height = int(size.height());
    if (!buffer || width < 1 || height < 1) return {};
    // This constructor only wraps the caller's memory without copying it; the flip below writes
    // its rows to a new image and leaves that memory unchanged.
    const QImage wrapped(static_cast<const uchar *>(buffer), width, height, qsizetype(width) * 4, kPixelFormat);
    // Turns GL's bottom-up rows into the top-down order of QImage.
    return wrapped.mirrored(false, true);
}

} // namespace strokara
