/*
 * Runs two programs in turn for each frame, the second reading what the first drew. The second
 * pair of sources is recorded as stage 1 and built together with the base filter's program, for
 * the same context. Rendering binds a context, ensures both programs, then draws from input to
 * intermediate to output.
 */
#include "platform/gpu/PixovaTwoPassFilter.h"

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
}

void PixovaTwoPassFilter::rebuildPrograms(const PixovaOpenGLContext &context)
{
    PixovaFilter::rebuildPrograms(context);
    m_secondFilterProgram = buildProgram(context, vertexShaderString(1), fragmentShaderString(1));
}

std::shared_ptr<PixovaGLProgram> PixovaTwoPassFilter::secondFilterProgram()
{
    std::shared_ptr<PixovaGLProgram> program;
    // The call waits for the block, which is why the block can fill the local variable by
    // reference; without a context it stays null.
    performOnProcessingQueueSync([&] {
        const std::shared_ptr<PixovaOpenGLContext> context = bindingStep();
        if (!context) return;
        ensurePrograms(*context);
        program = m_secondFilterProgram;
    });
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
    if (context) ensurePrograms(*context);
    PixovaGLProgram *first = programForStage(0);
    PixovaGLProgram *second = programForStage(1);
    const QSize size = sizeOfFBO();
    // Without a context the programs may be left from an earlier one, so the context is tested as
    // well. The inputs are let go even when nothing is drawn.
    if (!context || !first || !second || size.isEmpty()) {
        releaseInputFramebuffers();
        return;
    }
    const std::shared_ptr<PixovaFramebuffer> intermediate =
        drawPass(context, *first, 0, *m_firstInputFramebuffer, size, false);
    // The second pass reads only the intermediate, so the inputs can go now; the size was taken
    // beforehand.
    releaseInputFramebuffers();
    m_outputFramebuffer = drawPass(context, *second, 1, *intermediate, size, true);
    // Unlocked only after the second pass has read it, since the pool could otherwise hand it out
    // again.
    intermediate->unlock();
    finishImageCapture();
}

} // namespace platform::gpu
