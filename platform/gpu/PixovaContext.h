#pragma once
// The processing context: one per process. It holds the program cache, the
// framebuffer pool and the offscreen context of work that ends in no view.
// It keeps no "current" context: every output, filter and view works in
// the context its owner gave it (a view's own, the first target's down the
// chain, or the one recorded for it), and makes that current itself.
//
// The program cache is keyed by (context identifier, vertex source,
// fragment source): one program per context and shader pair, shared by
// every filter of that context. A released context's programs and free
// framebuffers are deleted (releaseContext).
//
// The shared instance is made on first use, which must be on the main
// thread (the program makes it at start, before any window): it prepares the offscreen surface every context draws against,
// makes the viewless context and reads the largest texture size there, so
// no work on the processing queue ever waits for the main thread. The
// operations that touch OpenGL run on the processing queue.

#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/qopengl.h>

#include <map>
#include <memory>
#include <tuple>

namespace platform::gpu {

class PixovaFramebufferCache;
class PixovaGLProgram;
class PixovaOpenGLContext;

class PixovaContext {
public:
    static PixovaContext &sharedImageProcessingContext();
    static PixovaFramebufferCache &sharedFramebufferCache();

    // GL_MAX_TEXTURE_SIZE, read once when the processing context is made.
    static GLint maximumTextureSizeForThisDevice();
    // The size unchanged when both sides are below the maximum texture
    // size; else the longer side becomes the maximum, keeping the aspect ratio.
    static QSize sizeThatFitsWithinATextureForSize(QSize size);

    // The offscreen context of work that ends in no view (stills,
    // thumbnails): made with the processing context and kept for the
    // process, so its programs stay in the cache for the next chain. Null
    // when no context can be made.
    const std::shared_ptr<PixovaOpenGLContext> &viewlessContext() const { return m_viewlessContext; }

    // Processing queue, `context` current: the cached program for the
    // sources in that context; a new, unlinked one on a miss (the caller
    // links it).
    std::shared_ptr<PixovaGLProgram> programForVertexShaderString(const PixovaOpenGLContext &context,
                                                                  const QString &vertexShader,
                                                                  const QString &fragmentShader);
    PixovaFramebufferCache &framebufferCache() { return *m_framebufferCache; }

    // The owner of a view's context calls this when the view goes: the
    // context's programs and free framebuffers are deleted on the queue
    // (the caller does not wait). Framebuffers still in use keep the
    // context alive until they go.
    void releaseContext(const std::shared_ptr<PixovaOpenGLContext> &context);

    // How many programs the cache holds for a context (waits for the queue).
    int cachedProgramCount(quint64 contextIdentifier) const;

private:
    PixovaContext();

    using ProgramKey = std::tuple<quint64, QString, QString>;

    GLint m_maximumTextureSize = 0;
    std::shared_ptr<PixovaOpenGLContext> m_viewlessContext;
    // Processing queue only.
    std::map<ProgramKey, std::shared_ptr<PixovaGLProgram>> m_shaderProgramCache;
    std::unique_ptr<PixovaFramebufferCache> m_framebufferCache;
};

} // namespace platform::gpu
