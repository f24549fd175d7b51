/*
 * Sets up the process-wide state for OpenGL image work and hands out shader programs and
 * framebuffers from it. The first call to the shared accessor builds the instance, and the static
 * helpers go through that accessor, so any of them can trigger the build. Program lookup touches
 * the cache directly and relies on its caller being on the processing queue, while releasing and
 * counting put themselves on that queue.
 */
#include "platform/gpu/PixovaContext.h"

#include "platform/foundation/MainThread.h"
#include "platform/gpu/PixovaFramebufferCache.h"
#include "platform/gpu/PixovaGLProgram.h"
#include "platform/gpu/PixovaOpenGLContext.h"
#include "platform/gpu/ProcessingQueue.h"

#include <algorithm>
#include <cmath>

namespace platform::gpu {

PixovaContext::PixovaContext() : m_framebufferCache(std::make_unique<PixovaFramebufferCache>())
{
    PixovaOpenGLContext::prepareSurface();
    m_viewlessContext = PixovaOpenGLContext::create(&m_maximumTextureSize);
}

PixovaContext &PixovaContext::sharedImageProcessingContext()
{
    // Lives as long as the process; made on the main thread.
    static PixovaContext *instance = [] {
        assertMainThread("PixovaContext::sharedImageProcessingContext");
        // Held by a plain pointer and not deleted, so queued work that captured this stays valid.
        // The thread check runs just on the first call; later calls may come from other threads.
        return new PixovaContext;
    }();
    return *instance;
}

PixovaFramebufferCache &PixovaContext::sharedFramebufferCache()
{
    return sharedImageProcessingContext().framebufferCache();
}

GLint PixovaContext::maximumTextureSizeForThisDevice() { return sharedImageProcessingContext().m_maximumTextureSize; }

QSize PixovaContext::sizeThatFitsWithinATextureForSize(QSize size)
{
    const int maximum = maximumTextureSizeForThisDevice();
    // An unknown maximum (0) leaves the size alone. With a maximum of 4096, 8000x2000 becomes
    // 4096x1024, and 10000x1 becomes 4096x1 because the rounded 0 is raised to 1.
    if (maximum <= 0 || (size.width() < maximum && size.height() < maximum)) return size;
    if (size.width() > size.height())
        return QSize(maximum, std::max(1, int(std::lround(double(size.height()) * maximum / size.width()))));
    return QSize(std::max(1, int(std::lround(double(size.width()) * maximum / size.height()))), maximum);
}

std::shared_ptr<PixovaGLProgram> PixovaContext::programForVertexShaderString(const PixovaOpenGLContext &context,
                                                                             const QString &vertexShader,
                                                                             const QString &fragmentShader)
{
    ProgramKey key(context.identifier(), vertexShader, fragmentShader);
    const auto found = m_shaderProgramCache.find(key);
    if (found != m_shaderProgramCache.end()) return found->second;
    auto program = std::make_shared<PixovaGLProgram>(context.identifier(), vertexShader, fragmentShader);
    // Cached before it is linked, so a later lookup gets this same object in whatever state the
    // first caller left it.
    m_shaderProgramCache.emplace(std::move(key), program);
    return program;
}

void PixovaContext::releaseContext(const std::shared_ptr<PixovaOpenGLContext> &context)
{
    if (!context) return;
    // The lambda's copy of the shared pointer keeps the context alive until the queue reaches this
    // work.
    performOnProcessingQueueAsync([this, context] {
        const PixovaOpenGLContext::KeepCurrent kept;
        const quint64 identifier = context->identifier();
        if (!context->makeCurrent()) return;
        for (auto entry = m_shaderProgramCache.begin(); entry != m_shaderProgramCache.end();) {
            if (std::get<0>(entry->first) != identifier) {
                ++entry;
                continue;
            }
            // Needs the context current, hence before doneCurrent().
            entry->second->deleteInCurrentContext();
            entry = m_shaderProgramCache.erase(entry);
        }
        m_framebufferCache->releaseFramebuffersOfContext(identifier);
        context->doneCurrent();
    });
}

int PixovaContext::cachedProgramCount(quint64 contextIdentifier) const
{
    int count = 0;
    // Waiting here makes capturing the local count by reference valid.
    performOnProcessingQueueSync([&] {
        count = int(std::count_if(m_shaderProgramCache.begin(), m_shaderProgramCache.end(),
                                  [contextIdentifier](const auto &entry) { return std::get<0>(entry.first) == contextIdentifier; }));
    });
    return count;
}

} // namespace platform::gpu
