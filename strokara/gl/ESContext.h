#pragma once
// The OpenGL context of one canvas and its four equally sized render targets:
// the display buffer (type 0, a renderbuffer) and the line, sub-line and
// smudge layers (types 1-3, textures). The context is a 3.2 core-profile
// QOpenGLContext on a QOffscreenSurface that is never shown; the canvas
// reads the display buffer back and paints it itself.
//
// Canvas coordinates are buffer pixels, origin top left, y down; GL rows run
// bottom to top (canvas row y is GL row backingHeight - y). Pixels are RGBA,
// 8 bits a component, premultiplied. Read-back blocks come bottom row first.
//
// Create, use and destroy on the GUI thread; operations make the context
// current themselves where they need it.

#include "strokara/stroke/LPTypes.h"

#include <QtCore/QByteArray>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtGui/QImage>
#include <QtOpenGL/QOpenGLFunctions_3_2_Core>

#include <array>
#include <memory>

class QOpenGLContext;
class QOffscreenSurface;
class QSemaphore;

namespace strokara {

class ESContext {
public:
    enum RenderType : unsigned { Display = 0, Line = 1, SubLine = 2, Smudge = 3 };
    static constexpr unsigned kRenderTypeCount = 4;

    // Creates the context and its surface; no buffers yet.
    ESContext();
    ~ESContext();
    ESContext(const ESContext &) = delete;
    ESContext &operator=(const ESContext &) = delete;

    // Whether the context was created with an OpenGL 3.2+ core profile.
    bool isValid() const;
    QOpenGLContext *openGLContext() const { return m_context.get(); }

    // Creates the four targets at the size truncated to integers; true when
    // all four framebuffers are complete.
    bool createBufferWithSize(QSizeF size);
    // New storage for every target at the new size (names kept, contents undefined).
    bool resizeWithSize(QSizeF size);
    // Deletes every GL object of the targets.
    void destoryBuffer();

    bool changeToCurrentContext();
    // Whether this canvas's context is the thread's current one.
    bool isCurrentContext() const;

    // Selects the target of a pass: binds its framebuffer, full viewport, no scissor.
    // A type outside 0-3 is ignored.
    void beginRenderForType(unsigned type);
    // Flushes the pass and disables the scissor test.
    void finishRender();

    GLuint lineTexture() const { return m_lineTexture; }
    GLuint subLineTexture() const { return m_sublineTexture; }
    GLuint smudgeTexture() const { return m_smudgeTexture; }
    GLuint frameBuffer(unsigned type) const { return type < kRenderTypeCount ? m_frameBuffer[type] : 0; }
    GLuint renderBuffer() const { return m_renderBuffer; }
    unsigned currentRenderType() const { return m_currentRenderType; }

    QSizeF viewSize() const { return m_viewSize; }
    void setViewSize(QSizeF size) { m_viewSize = size; }
    int backingWidth() const { return m_backingWidth; }
    int backingHeight() const { return m_backingHeight; }
    const QByteArray &data() const { return m_data; }
    void setData(const QByteArray &data) { m_data = data; }

    // Guards creation, resizing, destruction and read-back when installed.
    void setBufferAccess(std::shared_ptr<QSemaphore> semaphore) { m_bufferAccess = std::move(semaphore); }

    // GL state of the current context.
    static void setEnable(bool enable, GLenum capability);
    static bool enableForProporty(GLenum capability);
    static void setBlendModeWithColorEquation(GLenum colorEquation, GLenum alphaEquation);
    static void setBlendWithSCFactor(GLenum srcColor, GLenum dstColor, GLenum srcAlpha, GLenum dstAlpha);
    static void setBlendWithSFactor(GLenum src, GLenum dst);
    // 0 removes coverage (ZERO, 1-SA), 2 replaces (ONE, ZERO), any other
    // value is premultiplied source-over (ONE, 1-SA); equations ADD.
    static void setBlendModelForType(int model);

    // Scissor boxes from canvas rectangles, scaled from the reference size to the target.
    void scissorFromRect(QRectF reference, QRectF rect);
    void scissorRect(QRectF rect);
    void scissorFromRect(QRectF reference, const LPPoint *points, unsigned count);
    void scissorForPoints(const LPPoint *points, unsigned count);

    // Copies the region of `size` centred on `center` from the bound
    // framebuffer into *texture (created at power-of-two size when 0).
    void updateTextureAtPosition(QPointF center, QSizeF size, GLuint *texture, GLenum unit);

    // Read-back of the display buffer.
    bool isEnableRect(QRectF rect) const;
    QRect gRectWithVRect(QRectF rect) const;
    // Reads the region into buffer (bottom row first; width x height x 4 bytes).
    void readData(void *buffer, QRectF rect);
    // Upright image of the region; null when the rect is not inside the buffer.
    QImage newCGImageWithRect(QRectF rect);
    QImage imageWithRect(QRectF rect) { return newCGImageWithRect(rect); }
    QImage image();
    // The whole target as read (first row = bottom row); null for a type outside 0-3.
    QImage newCGImageForType(unsigned type);
    // The whole target upright; null for a type outside 0-3.
    QImage imageForType(unsigned type);
    // Upright image of a caller's bottom-up block of `size`; null when empty.
    static QImage newCGImageWithData(const void *buffer, QSizeF size);
    static QImage imageWithData(const void *buffer, QSizeF size) { return newCGImageWithData(buffer, size); }

private:
    class Access;
    bool readTarget(unsigned type);
    bool checkComplete(QOpenGLFunctions_3_2_Core *gl, int step);
    GLuint generateFramebuffer(QOpenGLFunctions_3_2_Core *gl);
    bool createLayerTarget(QOpenGLFunctions_3_2_Core *gl, unsigned type, GLuint *texture);

    std::unique_ptr<QOffscreenSurface> m_surface;
    std::unique_ptr<QOpenGLContext> m_context;
    std::array<GLuint, kRenderTypeCount> m_frameBuffer{};
    GLuint m_renderBuffer = 0;
    GLuint m_lineTexture = 0;
    GLuint m_sublineTexture = 0;
    GLuint m_smudgeTexture = 0;
    std::shared_ptr<QSemaphore> m_bufferAccess;
    unsigned m_currentRenderType = 0;
    int m_backingWidth = 0;
    int m_backingHeight = 0;
    QByteArray m_data;
    QSizeF m_viewSize;
};

} // namespace strokara
