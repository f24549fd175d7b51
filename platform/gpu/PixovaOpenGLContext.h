#pragma once
// One OpenGL 3.2 core-profile context of the GPU filter package, made
// without a share context: the context of an output view, or the processing
// context's offscreen one. Every context renders into framebuffer objects
// only; all of them are made current against one offscreen surface.
//
// Each context has an identifier that is never reused in the process, so
// the program cache and the framebuffer pool cannot mistake a new context
// for a destroyed one made at the same address.
//
// Made with create() from any thread; made current and used only on the
// processing queue. Whoever owns a view's context hands it to
// PixovaContext::releaseContext() when the view goes.

#include <QtGui/qopengl.h>

#include <initializer_list>
#include <memory>

class QOpenGLContext;
class QOpenGLFunctions_3_2_Core;

namespace platform::gpu {

class PixovaOpenGLContext {
public:
    // A new context; null when the platform offers no OpenGL 3.2 core profile.
    static std::shared_ptr<PixovaOpenGLContext> create();
    ~PixovaOpenGLContext();
    PixovaOpenGLContext(const PixovaOpenGLContext &) = delete;
    PixovaOpenGLContext &operator=(const PixovaOpenGLContext &) = delete;

    // Never 0, never reused.
    quint64 identifier() const { return m_identifier; }

    // Processing queue only.
    bool makeCurrent();
    bool isCurrent() const;
    void doneCurrent();
    // The 3.2 core functions of this context (made current by the caller).
    QOpenGLFunctions_3_2_Core *functions() const;

    // Draws four vertices as a triangle strip: attribute 0 takes the eight
    // position floats, attributes 1 .. n the coordinate arrays (eight floats
    // each). The context's own vertex array and buffer hold the data.
    void drawQuad(const GLfloat *positions, std::initializer_list<const GLfloat *> coordinates);

    // Makes the offscreen surface every context draws against; done by the
    // processing context on the main thread before any context is made.
    static void prepareSurface();

private:
    PixovaOpenGLContext();
    bool createOnQueue();

    std::unique_ptr<QOpenGLContext> m_context;
    quint64 m_identifier = 0;
    GLuint m_vertexArray = 0;
    GLuint m_vertexBuffer = 0;
};

} // namespace platform::gpu
