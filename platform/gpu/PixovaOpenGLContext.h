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
// Made with create() by its owner, on the main thread (the export may make
// one on another thread once the processing context exists, never on the
// processing queue): the context is made there and handed to the
// processing queue's thread, so making it never waits for the queue and no
// work on the queue ever waits for the main thread. Made current and used
// only on the processing queue; its vertex array and buffer are made the
// first time it is made current there. Whoever owns a view's context hands
// it to PixovaContext::releaseContext() when the view goes; destroying a
// context off the queue hands its last step to the queue without waiting.

#include <QtGui/qopengl.h>

#include <initializer_list>
#include <memory>

class QOpenGLContext;
class QOpenGLFunctions_3_2_Core;

namespace platform::gpu {

class PixovaOpenGLContext {
public:
    // A new context; null when the platform offers no OpenGL 3.2 core
    // profile, or when asked on the processing queue.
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

    // Makes the offscreen surface every context draws against; done on the
    // main thread by the processing context before any context is made.
    static void prepareSurface();

    // Processing queue: whatever context is current when it is made is
    // current again when it goes, so GL objects of another context can be
    // deleted in between (the pool's evictions, a framebuffer let go in the
    // middle of a chain's render).
    class KeepCurrent {
    public:
        KeepCurrent();
        ~KeepCurrent();
        KeepCurrent(const KeepCurrent &) = delete;
        KeepCurrent &operator=(const KeepCurrent &) = delete;

    private:
        QOpenGLContext *m_context;
    };

private:
    friend class PixovaContext;
    PixovaOpenGLContext();
    // As create(); with `maximumTextureSize` the context is made current on
    // the calling thread once, to read GL_MAX_TEXTURE_SIZE, before it is
    // handed to the queue.
    static std::shared_ptr<PixovaOpenGLContext> create(GLint *maximumTextureSize);
    void makeDrawingObjects();

    std::unique_ptr<QOpenGLContext> m_context;
    quint64 m_identifier = 0;
    GLuint m_vertexArray = 0;
    GLuint m_vertexBuffer = 0;
};

} // namespace platform::gpu
