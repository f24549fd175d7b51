#include "platform/gpu/PixovaOpenGLContext.h"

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
constexpr int kFloatsPerArray = 8;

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

// Made on the main thread (Qt's rule for surfaces) and kept for the process.
QOffscreenSurface *&surface()
{
    static QOffscreenSurface *instance = nullptr;
    return instance;
}

quint64 nextIdentifier()
{
    static std::atomic<quint64> counter{0};
    return ++counter;
}

} // namespace

void PixovaOpenGLContext::prepareSurface()
{
    if (surface()) return;
    performOnMainQueueSync([] {
        if (surface()) return;
        auto *created = new QOffscreenSurface;
        created->setFormat(packageFormat());
        created->create();
        surface() = created;
    });
}

PixovaOpenGLContext::PixovaOpenGLContext() : m_identifier(nextIdentifier()) {}

std::shared_ptr<PixovaOpenGLContext> PixovaOpenGLContext::create()
{
    prepareSurface();
    std::shared_ptr<PixovaOpenGLContext> context(new PixovaOpenGLContext);
    bool created = false;
    performOnProcessingQueueSync([&] { created = context->createOnQueue(); });
    if (!created) return nullptr;
    return context;
}

bool PixovaOpenGLContext::createOnQueue()
{
    // Made on the queue, so the context belongs to the queue's thread.
    m_context = std::make_unique<QOpenGLContext>();
    m_context->setFormat(packageFormat());
    if (!m_context->create()) return false;
    const QSurfaceFormat format = m_context->format();
    if (format.version() < qMakePair(3, 2) || format.profile() != QSurfaceFormat::CoreProfile) return false;
    if (!makeCurrent()) return false;
    QOpenGLFunctions_3_2_Core *gl = functions();
    if (!gl) return false;
    gl->glGenVertexArrays(1, &m_vertexArray);
    gl->glBindVertexArray(m_vertexArray);
    gl->glGenBuffers(1, &m_vertexBuffer);
    gl->glDisable(GL_DEPTH_TEST);
    return true;
}

PixovaOpenGLContext::~PixovaOpenGLContext()
{
    performOnProcessingQueueSync([this] {
        if (!m_context) return;
        if (m_vertexArray && makeCurrent()) {
            QOpenGLFunctions_3_2_Core *gl = functions();
            gl->glDeleteBuffers(1, &m_vertexBuffer);
            gl->glDeleteVertexArrays(1, &m_vertexArray);
        }
        doneCurrent();
        m_context.reset();
    });
}

bool PixovaOpenGLContext::makeCurrent()
{
    if (!m_context || !surface()) return false;
    if (QOpenGLContext::currentContext() == m_context.get()) return true;
    return m_context->makeCurrent(surface());
}

bool PixovaOpenGLContext::isCurrent() const
{
    return m_context && QOpenGLContext::currentContext() == m_context.get();
}

void PixovaOpenGLContext::doneCurrent()
{
    if (isCurrent()) m_context->doneCurrent();
}

QOpenGLFunctions_3_2_Core *PixovaOpenGLContext::functions() const
{
    if (!m_context) return nullptr;
    return QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_2_Core>(m_context.get());
}

void PixovaOpenGLContext::drawQuad(const GLfloat *positions, std::initializer_list<const GLfloat *> coordinates)
{
    QOpenGLFunctions_3_2_Core *gl = functions();
    const GLsizeiptr arrayBytes = GLsizeiptr(kFloatsPerArray * sizeof(GLfloat));
    const GLuint arrays = GLuint(1 + coordinates.size());
    gl->glBindVertexArray(m_vertexArray);
    gl->glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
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
            gl->glDisableVertexAttribArray(index);
        }
    }
    gl->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
}

} // namespace platform::gpu
