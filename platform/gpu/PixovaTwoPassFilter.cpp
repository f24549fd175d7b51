#include "platform/gpu/PixovaTwoPassFilter.h"

#include "platform/gpu/PixovaContext.h"
#include "platform/gpu/PixovaFramebuffer.h"
#include "platform/gpu/PixovaGLProgram.h"
#include "platform/gpu/PixovaOpenGLContext.h"
#include "platform/gpu/ProcessingQueue.h"

namespace platform::gpu {

PixovaTwoPassFilter::PixovaTwoPassFilter(const QString &firstStageVertexShader, const QString &firstStageFragmentShader,
                                         const QString &secondStageVertexShader,
                                         const QString &secondStageFragmentShader)
    : PixovaFilter(firstStageVertexShader, firstStageFragmentShader)
{
    recordShaderStrings(1, secondStageVertexShader, secondStageFragmentShader);
    performOnProcessingQueueSync([&] {
        bindingStep();
        PixovaContext::useImageProcessingContext();
        m_secondFilterProgram = buildProgram(secondStageVertexShader, secondStageFragmentShader);
    });
}

void PixovaTwoPassFilter::setOpenGLContext(const std::shared_ptr<PixovaOpenGLContext> &context)
{
    if (isRecordedContext(context)) return;
    PixovaFilter::setOpenGLContext(context);
    performOnProcessingQueueSync([&] {
        bindingStep();
        PixovaContext::useImageProcessingContext();
        m_secondFilterProgram = buildProgram(vertexShaderString(1), fragmentShaderString(1));
    });
}

void PixovaTwoPassFilter::rebuildPrograms()
{
    rebuildFilterProgram();
    m_secondFilterProgram = buildProgram(vertexShaderString(1), fragmentShaderString(1));
}

std::shared_ptr<PixovaGLProgram> PixovaTwoPassFilter::secondFilterProgram() const
{
    std::shared_ptr<PixovaGLProgram> program;
    performOnProcessingQueueSync([&] { program = m_secondFilterProgram; });
    return program;
}

PixovaGLProgram *PixovaTwoPassFilter::programForStage(int stage) const
{
    return stage == 1 ? m_secondFilterProgram.get() : PixovaFilter::programForStage(stage);
}

void PixovaTwoPassFilter::renderToTexture()
{
    if (!m_firstInputFramebuffer) return;
    const std::shared_ptr<PixovaOpenGLContext> context = bindingStep();
    PixovaGLProgram *first = programForStage(0);
    PixovaGLProgram *second = programForStage(1);
    const QSize size = sizeOfFBO();
    if (!first || !second || size.isEmpty()) {
        releaseInputFramebuffers();
        return;
    }
    const std::shared_ptr<PixovaFramebuffer> intermediate =
        drawPass(*context, *first, 0, *m_firstInputFramebuffer, size, false);
    releaseInputFramebuffers();
    m_outputFramebuffer = drawPass(*context, *second, 1, *intermediate, size, true);
    intermediate->unlock();
    finishImageCapture();
}

} // namespace platform::gpu
