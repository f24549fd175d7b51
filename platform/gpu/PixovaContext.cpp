#include "platform/gpu/PixovaContext.h"

#include "platform/gpu/PixovaFramebufferCache.h"
#include "platform/gpu/PixovaGLProgram.h"
#include "platform/gpu/PixovaOpenGLContext.h"
#include "platform/gpu/ProcessingQueue.h"

#include <QtOpenGL/QOpenGLFunctions_3_2_Core>

#include <algorithm>
#include <cmath>

namespace platform::gpu {

PixovaContext::PixovaContext() : m_framebufferCache(std::make_unique<PixovaFramebufferCache>())
{
    PixovaOpenGLContext::prepareSurface();
}

PixovaContext &PixovaContext::sharedImageProcessingContext()
{
    // Lives as long as the process.
    static PixovaContext *instance = new PixovaContext;
    return *instance;
}

PixovaFramebufferCache &PixovaContext::sharedFramebufferCache()
{
    return sharedImageProcessingContext().framebufferCache();
}

void PixovaContext::useImageProcessingContext()
{
    const std::shared_ptr<PixovaOpenGLContext> current = sharedImageProcessingContext().context();
    if (current && !current->isCurrent()) current->makeCurrent();
}

void PixovaContext::setActiveShaderProgram(PixovaGLProgram *program)
{
    useImageProcessingContext();
    if (program) program->use();
}

GLint PixovaContext::maximumTextureSizeForThisDevice()
{
    static const GLint size = [] {
        GLint value = 0;
        performOnProcessingQueueSync([&value] {
            useImageProcessingContext();
            sharedImageProcessingContext().context()->functions()->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
        });
        return value;
    }();
    return size;
}

QSize PixovaContext::sizeThatFitsWithinATextureForSize(QSize size)
{
    const int maximum = maximumTextureSizeForThisDevice();
    if (size.width() < maximum && size.height() < maximum) return size;
    if (size.width() > size.height())
        return QSize(maximum, std::max(1, int(std::lround(double(size.height()) * maximum / size.width()))));
    return QSize(std::max(1, int(std::lround(double(size.width()) * maximum / size.height()))), maximum);
}

void PixovaContext::setContext(std::shared_ptr<PixovaOpenGLContext> context)
{
    {
        const std::lock_guard<std::mutex> guard(m_contextMutex);
        m_context = context;
    }
    if (context && isOnProcessingQueue()) context->makeCurrent();
}

std::shared_ptr<PixovaOpenGLContext> PixovaContext::context()
{
    {
        const std::lock_guard<std::mutex> guard(m_contextMutex);
        if (m_context) return m_context;
    }
    // Made outside the lock: creation runs on the processing queue, which
    // may itself be waiting for this lock.
    std::shared_ptr<PixovaOpenGLContext> offscreen = PixovaOpenGLContext::create();
    std::shared_ptr<PixovaOpenGLContext> current;
    {
        const std::lock_guard<std::mutex> guard(m_contextMutex);
        if (!m_context) m_context = offscreen;
        current = m_context;
    }
    if (current && isOnProcessingQueue()) current->makeCurrent();
    return current;
}

std::shared_ptr<PixovaOpenGLContext> PixovaContext::viewlessContext()
{
    {
        const std::lock_guard<std::mutex> guard(m_contextMutex);
        if (m_viewlessContext) return m_viewlessContext;
    }
    // Made outside the lock, as in context().
    std::shared_ptr<PixovaOpenGLContext> made = PixovaOpenGLContext::create();
    const std::lock_guard<std::mutex> guard(m_contextMutex);
    if (!m_viewlessContext) m_viewlessContext = std::move(made);
    return m_viewlessContext;
}

std::shared_ptr<PixovaGLProgram> PixovaContext::programForVertexShaderString(const QString &vertexShader,
                                                                             const QString &fragmentShader)
{
    const std::shared_ptr<PixovaOpenGLContext> current = context();
    ProgramKey key(current->identifier(), vertexShader, fragmentShader);
    const auto found = m_shaderProgramCache.find(key);
    if (found != m_shaderProgramCache.end()) return found->second;
    current->makeCurrent();
    auto program = std::make_shared<PixovaGLProgram>(current->identifier(), vertexShader, fragmentShader);
    m_shaderProgramCache.emplace(std::move(key), program);
    return program;
}

void PixovaContext::releaseContext(const std::shared_ptr<PixovaOpenGLContext> &context)
{
    if (!context) return;
    performOnProcessingQueueSync([&] {
        const quint64 identifier = context->identifier();
        if (context->makeCurrent()) {
            for (auto entry = m_shaderProgramCache.begin(); entry != m_shaderProgramCache.end();) {
                if (std::get<0>(entry->first) != identifier) {
                    ++entry;
                    continue;
                }
                entry->second->deleteInCurrentContext();
                entry = m_shaderProgramCache.erase(entry);
            }
            m_framebufferCache->releaseFramebuffersOfContext(identifier);
            context->doneCurrent();
        }
        const std::lock_guard<std::mutex> guard(m_contextMutex);
        if (m_context == context) m_context.reset();
    });
}

int PixovaContext::cachedProgramCount(quint64 contextIdentifier) const
{
    int count = 0;
    performOnProcessingQueueSync([&] {
        count = int(std::count_if(m_shaderProgramCache.begin(), m_shaderProgramCache.end(),
                                  [contextIdentifier](const auto &entry) { return std::get<0>(entry.first) == contextIdentifier; }));
    });
    return count;
}

} // namespace platform::gpu
