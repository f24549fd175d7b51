/*
 * Creates OpenGL 3.2 core contexts on their owner's thread, moves them to the processing queue and
 * draws textured quads there. One offscreen surface, made on the main thread, serves all these
 * contexts and has to exist before any of them is created. The vertex array and buffer are made
 * when a context first becomes current, since they need it current. Destruction goes back through
 * the queue, because the Qt context lives on that thread by then.
 */
#include "platform/gpu/PixovaOpenGLContext.h"

#include "platform/foundation/MainThread.h"
#include "platform/gpu/PixovaContext.h"
#include "platform/gpu/ProcessingQueue.h"

#include <QtGui/QOffscreenSurface>
#include <QtGui/QOpenGLContext>
#include <QtGui/QSurfaceFormat>
#include <QtOpenGL/QOpenGLFunctions_3_2_Core>
#include <QtOpenGL/QOpenGLVersionFunctionsFactory>

#include <atomic>

namespace platform::gpu {
namespace {

constexpr GLuint kMaximumAttributes = 3;
// Four corners with two floats each, so one array takes 32 bytes.
constexpr int kFloatsPerArray = 8;

// The surface and the contexts share this format, because Qt needs them to be compatible for
// makeCurrent to work.
QSurfaceFormat packageFormat()
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(3, 2);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setAlphaBufferSize(8);
    format.setDepthBufferSize(0);
    format.setStencilBufferSize(0);
    return format;
}

// Made on the main thread (Qt's rule for surfaces) and kept for the
// process; read by the queue.
std::atomic<QOffscreenSurface *> &madeSurface()
{
    static std::atomic<QOffscreenSurface *> instance{nullptr};
    return instance;
}

QOffscreenSurface *surface() { return madeSurface().load(); }

quint64 nextIdentifier()
{
    // Counting starts at 1, so no context has the identifier 0.
    static std::atomic<quint64> counter{0};
    return ++counter;
}

} // namespace

void PixovaOpenGLContext::prepareSurface()
{
    if (surface()) return;
    // Qt makes surfaces on the main thread; the queue never waits for it.
    if (isOnProcessingQueue()) return;
    performOnMainQueueSync([] {
        // Checked again because another thread may have had the surface made between the first
        // check and this step.
        if (surface()) return;
        auto *created = new QOffscreenSurface;
        created->setFormat(packageFormat());
        created->create();
        // Published after create(), so the queue cannot pick up a surface that is still being set
        // up.
        madeSurface().store(created);
    });
}

PixovaOpenGLContext::PixovaOpenGLContext() : m_identifier(nextIdentifier()) {}

std::shared_ptr<PixovaOpenGLContext> PixovaOpenGLContext::create()
{
    // The processing context (surface, viewless context, texture limit)
    // is made first, on the main thread.
    if (isMainThread()) PixovaContext::sharedImageProcessingContext();
    return create(nullptr);
}

std::shared_ptr<PixovaOpenGLContext> PixovaOpenGLContext::create(GLint *maximumTextureSize)
{
    if (isOnProcessingQueue()) {
        qWarning("an OpenGL context is made by its owner, never on the processing queue");
        return nullptr;
    }
    prepareSurface();
    if (!surface()) return nullptr;
    std::shared_ptr<PixovaOpenGLContext> context(new PixovaOpenGLContext);
    context->m_context = std::make_unique<QOpenGLContext>();
    QOpenGLContext &made = *context->m_context;
    made.setFormat(packageFormat());
    if (!made.create()) return nullptr;
    const QSurfaceFormat format = made.format();
    // The driver may grant another format than the one requested, so the result is checked.
    // Versions compare as pairs: (4, 1) passes and (3, 1) fails.
    if (format.version() < qMakePair(3, 2) || format.profile() != QSurfaceFormat::CoreProfile) return nullptr;
    if (maximumTextureSize) {
        if (!made.makeCurrent(surface())) return nullptr;
        if (QOpenGLFunctions_3_2_Core *gl = context->functions())
            gl->glGetIntegerv(GL_MAX_TEXTURE_SIZE, maximumTextureSize);
        // Qt cannot move a context to another thread while it is current, so it is let go before
        // the move below.
        made.doneCurrent();
    }
    // Made current and used on the queue from now on.
    made.moveToThread(processingQueueThread());
    return context;
}

void PixovaOpenGLContext::makeDrawingObjects()
{
    QOpenGLFunctions_3_2_Core *gl = functions();
    if (!gl) return;
    // The core profile draws nothing without a bound vertex array, even though each quad sets its
    // attributes anew.
    gl->glGenVertexArrays(1, &m_vertexArray);
    gl->glBindVertexArray(m_vertexArray);
    gl->glGenBuffers(1, &m_vertexBuffer);
    gl->glDisable(GL_DEPTH_TEST);
}

PixovaOpenGLContext::~PixovaOpenGLContext()
{
    if (!m_context) return;
    // The QOpenGLContext belongs to the queue's thread: it goes there.
    std::shared_ptr<QOpenGLContext> context(m_context.release());
    // The names are copied because this object is gone by the time the queued step runs.
    const GLuint vertexArray = m_vertexArray;
    const GLuint vertexBuffer = m_vertexBuffer;
    performOnProcessingQueueAsync([context = std::move(context), vertexArray, vertexBuffer]() mutable {
        // Another context current now is current again afterwards.
        QOpenGLContext *previous = QOpenGLContext::currentContext();
        // The context about to be destroyed must not be restored at the end, when the pointer
        // would be dangling.
        if (previous == context.get()) previous = nullptr;
        // A vertex array of 0 means the drawing objects were never made, so there is nothing to
        // delete and no need to make the context current.
        if (vertexArray && surface() && context->makeCurrent(surface())) {
            auto *gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_2_Core>(context.get());
            gl->glDeleteBuffers(1, &vertexBuffer);
            gl->glDeleteVertexArrays(1, &vertexArray);
        }
        context->doneCurrent();
        context.reset();
        if (previous) previous->makeCurrent(surface());
    });
}

bool PixovaOpenGLContext::makeCurrent()
{
    if (!m_context || !surface()) return false;
    // Skips the switch when nothing would change. Drawing objects are therefore made on the path
    // that really switches, the first time it succeeds.
    if (QOpenGLContext::currentContext() == m_context.get()) return true;
    if (!m_context->makeCurrent(surface())) return false;
    if (!m_vertexArray) makeDrawingObjects();
    return true;
}

bool PixovaOpenGLContext::isCurrent() const
{
    return m_context && QOpenGLContext::currentContext() == m_context.get();
}

void PixovaOpenGLContext::doneCurrent()
{
    // Another context that is current stays so.
    if (isCurrent()) m_context->doneCurrent();
}

QOpenGLFunctions_3_2_Core *PixovaOpenGLContext::functions() const
{
    if (!m_context) return nullptr;
    return QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_2_Core>(m_context.get());
}

PixovaOpenGLContext::KeepCurrent::KeepCurrent() : m_context(QOpenGLContext::currentContext()) {}

// Restores what was current at construction. If that was nothing, whatever is current now is
// released instead. The saved pointer owns nothing, so that context has to outlive the guard.
PixovaOpenGLContext::KeepCurrent::~KeepCurrent()
{
    if (QOpenGLContext::currentContext() == m_context) return;
    if (m_context && surface())
        m_context->makeCurrent(surface());
    else if (QOpenGLContext *other = QOpenGLContext::currentContext())
        other->doneCurrent();
}

// Needs this context current, with the program and the target already chosen by the caller. Takes
// at most two coordinate arrays, each of eight floats like the positions, with the corners in
// strip order: the triangles share corners 1 and 2.
void PixovaOpenGLContext::drawQuad(const GLfloat *positions, std::initializer_list<const GLfloat *> coordinates)
{
    QOpenGLFunctions_3_2_Core *gl = functions();
    const GLsizeiptr arrayBytes = GLsizeiptr(kFloatsPerArray * sizeof(GLfloat));
    const GLuint arrays = GLuint(1 + coordinates.size());
    gl->glBindVertexArray(m_vertexArray);
    gl->glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    // Allocates fresh storage, so draws still pending keep their old data. The arrays lie one
    // after another: positions at byte 0, coordinates at 32 and 64.
    gl->glBufferData(GL_ARRAY_BUFFER, arrayBytes * arrays, nullptr, GL_STREAM_DRAW);
    gl->glBufferSubData(GL_ARRAY_BUFFER, 0, arrayBytes, positions);
    GLuint attribute = 0;
    for (const GLfloat *data : coordinates) {
        ++attribute;
        gl->glBufferSubData(GL_ARRAY_BUFFER, arrayBytes * attribute, arrayBytes, data);
    }
    for (GLuint index = 0; index < kMaximumAttributes; ++index) {
        if (index < arrays) {
            gl->glVertexAttribPointer(index, 2, GL_FLOAT, GL_FALSE, 0,
                                      reinterpret_cast<const void *>(arrayBytes * index));
            gl->glEnableVertexAttribArray(index);
        } else {
            // The vertex array remembers enabled attributes between draws. After a quad with two
            // coordinate arrays, one with a single array would otherwise leave attribute 2 reading
            // past the now 64-byte buffer.
            gl->glDisableVertexAttribArray(index);
        }
    }
    gl->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
}

} // namespace platform::gpu
