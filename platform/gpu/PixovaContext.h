#pragma once
// The processing context: one per process. It holds the current OpenGL
// context of GPU work (settable: whoever is about to do work for a view's
// chain points it at the view's context), the program cache and the
// framebuffer pool.
//
// The program cache is keyed by (context identifier, vertex source,
// fragment source): one program per context and shader pair, shared by
// every filter of that context. A released context's programs and free
// framebuffers are deleted (releaseContext).
//
// The shared instance is made on first use, which must be on the main
// thread (it prepares the offscreen surface every context draws against).
// setContext and context may be called from any thread; the operations that
// touch OpenGL run on the processing queue.

#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/qopengl.h>

#include <map>
#include <memory>
#include <mutex>
#include <tuple>

namespace platform::gpu {

class PixovaFramebufferCache;
class PixovaGLProgram;
class PixovaOpenGLContext;

class PixovaContext {
public:
    static PixovaContext &sharedImageProcessingContext();
    static PixovaFramebufferCache &sharedFramebufferCache();

    // Processing queue: makes the current context current on this thread
    // (an offscreen one is made when none is set).
    static void useImageProcessingContext();
    // Processing queue: makes the current context current, then uses the program.
    static void setActiveShaderProgram(PixovaGLProgram *program);

    // GL_MAX_TEXTURE_SIZE, read once.
    static GLint maximumTextureSizeForThisDevice();
    // The size unchanged when both sides are below the maximum texture
    // size; else the longer side becomes the maximum, keeping the aspect ratio.
    static QSize sizeThatFitsWithinATextureForSize(QSize size);

    // Stores the current context (null clears it); on the processing queue
    // it is also made current.
    void setContext(std::shared_ptr<PixovaOpenGLContext> context);
    // The current context; when none is set, a new offscreen one is made,
    // stored and returned.
    std::shared_ptr<PixovaOpenGLContext> context();
    // The offscreen context of work that ends in no view (stills,
    // thumbnails): made on first request and kept for the process, so its
    // programs stay in the cache for the next chain. Null when no context
    // can be made. It does not change the current context.
    std::shared_ptr<PixovaOpenGLContext> viewlessContext();

    // Processing queue: the cached program for the sources in the current
    // context; a new, unlinked one on a miss (the caller links it).
    std::shared_ptr<PixovaGLProgram> programForVertexShaderString(const QString &vertexShader,
                                                                  const QString &fragmentShader);
    PixovaFramebufferCache &framebufferCache() { return *m_framebufferCache; }

    // The owner of a view's context calls this when the view goes: the
    // context's programs and free framebuffers are deleted and the context
    // stops being the current one. Framebuffers still in use keep it alive
    // until they go.
    void releaseContext(const std::shared_ptr<PixovaOpenGLContext> &context);

    // How many programs the cache holds for a context.
    int cachedProgramCount(quint64 contextIdentifier) const;

private:
    PixovaContext();

    using ProgramKey = std::tuple<quint64, QString, QString>;

    mutable std::mutex m_contextMutex;
    std::shared_ptr<PixovaOpenGLContext> m_context;
    std::shared_ptr<PixovaOpenGLContext> m_viewlessContext;
    std::map<ProgramKey, std::shared_ptr<PixovaGLProgram>> m_shaderProgramCache;
    std::unique_ptr<PixovaFramebufferCache> m_framebufferCache;
};

} // namespace platform::gpu
