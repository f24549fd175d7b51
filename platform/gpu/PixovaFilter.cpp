/*
 * Draws one shader program over an input framebuffer into a pooled one and hands the result to the
 * targets. The input framebuffer and its size must be set before newFrameReadyAtTime, which
 * renders and then announces the frame. Framebuffer locks carry ownership along this path: the
 * input is held until the draw is issued, the output until the targets have taken it. A capture is
 * tracked by a semaphore that starts at one, is taken by the announcement and given back once the
 * frame is drawn.
 */
#include "platform/gpu/PixovaFilter.h"

#include "platform/gpu/PixovaContext.h"
#include "platform/gpu/PixovaFramebuffer.h"
#include "platform/gpu/PixovaFramebufferCache.h"
#include "platform/gpu/PixovaGLProgram.h"
#include "platform/gpu/PixovaOpenGLContext.h"
#include "platform/gpu/PixovaShaderFiles.h"
#include "platform/gpu/ProcessingQueue.h"

#include <QtOpenGL/QOpenGLFunctions_3_2_Core>

#include <utility>

namespace platform::gpu {
namespace {

constexpr int kCaptureWaitMilliseconds = 3000;
// Texture units of the first and second input (the view draws from unit 4).
constexpr unsigned kFirstInputUnit = 2;

} // namespace

// Corner positions in clip space as x, y pairs, in the same order as the texture coordinates. The
// third pair, (-1, 1), is the top left corner and goes with (0, 1) below, so the input keeps its
// orientation.
const float PixovaFilter::kImageVertices[8] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
const float PixovaFilter::kNoRotationTextureCoordinates[8] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};

PixovaFilter::PixovaFilter() : PixovaFilter(PixovaShaderFiles::passthroughFragmentShader()) {}

PixovaFilter::PixovaFilter(const QString &fragmentShader) : PixovaFilter(PixovaShaderFiles::vertexShader(), fragmentShader)
{
}

PixovaFilter::PixovaFilter(const QString &vertexShader, const QString &fragmentShader)
{
    // Only stage 0 gets its sources here; those of stage 1 stay empty strings until a subclass
    // records them.
    recordShaderStrings(0, vertexShader, fragmentShader);
}

std::shared_ptr<PixovaFilter> PixovaFilter::fromFragmentShaderFile(const QString &fileName)
{
    return std::make_shared<PixovaFilter>(PixovaShaderFiles::source(fileName));
}

std::shared_ptr<PixovaGLProgram> PixovaFilter::buildProgram(const PixovaOpenGLContext &context,
                                                            const QString &vertexShader, const QString &fragmentShader)
{
    std::shared_ptr<PixovaGLProgram> program =
        PixovaContext::sharedImageProcessingContext().programForVertexShaderString(context, vertexShader, fragmentShader);
    if (!program->isInitialized() && !program->link()) return nullptr;
    return program;
}

// The stage must be 0 or 1, as the index is not checked here. The two getters below use at(),
// which throws for a stage outside the array.
void PixovaFilter::recordShaderStrings(int stage, const QString &vertexShader, const QString &fragmentShader)
{
    m_vertexShaders[size_t(stage)] = vertexShader;
    m_fragmentShaders[size_t(stage)] = fragmentShader;
}

QString PixovaFilter::vertexShaderString(int stage) const { return m_vertexShaders.at(size_t(stage)); }

QString PixovaFilter::fragmentShaderString(int stage) const { return m_fragmentShaders.at(size_t(stage)); }

void PixovaFilter::ensurePrograms(const PixovaOpenGLContext &context)
{
    if (m_programContext == context.identifier()) return;
    rebuildPrograms(context);
    // Recorded even when linking failed, so a broken shader is not built again for each frame. The
    // null program then makes the render skip its frames until the context changes or the programs
    // are invalidated.
    m_programContext = context.identifier();
}

void PixovaFilter::rebuildPrograms(const PixovaOpenGLContext &context)
{
    m_filterProgram = buildProgram(context, m_vertexShaders[0], m_fragmentShaders[0]);
}

std::shared_ptr<PixovaGLProgram> PixovaFilter::filterProgram()
{
    std::shared_ptr<PixovaGLProgram> program;
    performOnProcessingQueueSync([&] {
        const std::shared_ptr<PixovaOpenGLContext> context = bindingStep();
        if (!context) return;
        ensurePrograms(*context);
        program = m_filterProgram;
    });
    return program;
}

PixovaGLProgram *PixovaFilter::programForStage(int stage) const
{
    return stage == 0 ? m_filterProgram.get() : nullptr;
}

std::shared_ptr<PixovaOpenGLContext> PixovaFilter::openGLContext() const { return PixovaOutput::openGLContext(); }

void PixovaFilter::performWhenMade(std::function<void(PixovaFilter &)> block)
{
    // An object has no shared owner while its constructor runs, so the weak pointer is empty then.
    // Later calls queue the block with the weak pointer, and a filter destroyed before its turn
    // drops the block.
    const std::weak_ptr<PixovaOutput> self = weak_from_this();
    if (self.expired()) {
        // Still being made (a subclass setting its defaults).
        block(*this);
        return;
    }
    performOnProcessingQueueAsync([self, block = std::move(block)] {
        if (const std::shared_ptr<PixovaOutput> filter = self.lock()) block(static_cast<PixovaFilter &>(*filter));
    });
}

void PixovaFilter::setBackgroundColor(float red, float green, float blue, float alpha)
{
    // The colour goes to glClearColor as given, so it must be premultiplied: half-transparent pure
    // red is (0.5, 0, 0, 0.5).
    m_backgroundColor = {red, green, blue, alpha};
}

void PixovaFilter::useNextFrameForImageCapture()
{
    m_usingNextFrameForImageCapture = true;
    // Takes the count from 1 to 0 without waiting, which makes the reader wait for the frame. A
    // second announcement before that frame finds 0 and changes nothing.
    m_imageCaptureSemaphore.tryAcquire();
}

QImage PixovaFilter::newCGImageFromCurrentlyProcessedOutput()
{
    // With no capture announced the count is 1, so this passes at once and the image stays null.
    // After a timeout the announcement still stands and a later frame can fulfil it.
    if (!m_imageCaptureSemaphore.tryAcquire(1, kCaptureWaitMilliseconds)) return {};
    QImage image;
    performOnProcessingQueueSync([&] {
        const std::shared_ptr<PixovaFramebuffer> held = std::exchange(m_framebufferForCapture, nullptr);
        m_usingNextFrameForImageCapture = false;
        // Reading the pixels also unlocks the framebuffer, which gives up the hold taken for the
        // capture in drawPass.
        if (held) image = held->newCGImageFromFramebufferContents();
    });
    m_imageCaptureSemaphore.release();
    return image;
}

void PixovaFilter::finishImageCapture()
{
    if (!std::exchange(m_captureFrameReady, false)) return;
    // Releasing only at 0 keeps the count from rising above 1, so one frame cannot let two later
    // reads through.
    if (m_imageCaptureSemaphore.available() == 0) m_imageCaptureSemaphore.release();
}

void PixovaFilter::setInputFramebuffer(const std::shared_ptr<PixovaFramebuffer> &framebuffer, int)
{
    if (m_firstInputFramebuffer) m_firstInputFramebuffer->unlock();
    m_firstInputFramebuffer = framebuffer;
    // This hold lasts until releaseInputFramebuffers, and keeps the frame out of the pool while it
    // waits to be drawn.
    if (m_firstInputFramebuffer) m_firstInputFramebuffer->lock();
}

void PixovaFilter::setInputSize(QSize size, int textureIndex)
{
    if (textureIndex == 0) m_inputTextureSize = size;
}

int PixovaFilter::nextAvailableTextureIndex() const { return 0; }

QSize PixovaFilter::sizeOfFBO() const { return m_inputTextureSize; }

void PixovaFilter::newFrameReadyAtTime(double frameTime, int)
{
    // A skipped render leaves m_outputFramebuffer null, and the targets then hear nothing of this
    // frame.
    renderToTexture();
    informTargetsAboutNewFrameAtTime(frameTime);
}

void PixovaFilter::renderToTexture()
{
    if (!m_firstInputFramebuffer) return;
    const std::shared_ptr<PixovaOpenGLContext> context = bindingStep();
    if (context) ensurePrograms(*context);
    if (!context || !m_filterProgram || sizeOfFBO().isEmpty()) {
        // The frame is dropped, but its lock must still be given back or the framebuffer would
        // never return to the pool. An announced capture stays pending for the next frame that can
        // be drawn.
        releaseInputFramebuffers();
        return;
    }
    m_outputFramebuffer = drawPass(context, *m_filterProgram, 0, *m_firstInputFramebuffer, sizeOfFBO(), true);
    releaseInputFramebuffers();
    // Comes after the draw, so that a waiting reader wakes only when the frame's commands have
    // been issued.
    finishImageCapture();
}

std::shared_ptr<PixovaFramebuffer> PixovaFilter::drawPass(const std::shared_ptr<PixovaOpenGLContext> &context,
                                                          PixovaGLProgram &program, int stage,
                                                          const PixovaFramebuffer &input, QSize size, bool isOutput)
{
    std::shared_ptr<PixovaFramebuffer> target =
        PixovaContext::sharedFramebufferCache().fetchFramebufferForSize(context, size, m_outputTextureOptions, false);
    if (isOutput && m_usingNextFrameForImageCapture.exchange(false)) {
        // Held for the capture: only the announced frame is kept.
        target->lock();
        if (m_framebufferForCapture) m_framebufferForCapture->unlock();
        m_framebufferForCapture = target;
        m_captureFrameReady = true;
    }
    target->activateFramebuffer();
    // Uniform calls act on the program in use, so this must precede them. Values the class writes
    // itself come after the replayed ones and win for the same name.
    program.use();
    QOpenGLFunctions_3_2_Core *gl = context->functions();
    replayUniforms(stage, program, gl);
    setUniformsForPass(stage, program, gl);
    gl->glClearColor(m_backgroundColor[0], m_backgroundColor[1], m_backgroundColor[2], m_backgroundColor[3]);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    bindTexture(gl, program, QByteArrayLiteral("inputImageTexture"), kFirstInputUnit, input.texture());
    if (stage == 0) bindAdditionalInputTextures(program, gl);
    draw(*context, stage);
    return target;
}

void PixovaFilter::bindTexture(QOpenGLFunctions_3_2_Core *gl, PixovaGLProgram &program, const QByteArray &uniform,
                               unsigned unit, unsigned texture)
{
    gl->glActiveTexture(GL_TEXTURE0 + unit);
    gl->glBindTexture(GL_TEXTURE_2D, texture);
    // The sampler gets the unit number, not the texture name: the first input is bound on
    // GL_TEXTURE0 + 2 and its uniform is set to 2.
    gl->glUniform1i(program.uniformIndex(uniform), GLint(unit));
}

void PixovaFilter::setUniformsForPass(int, PixovaGLProgram &, QOpenGLFunctions_3_2_Core *) {}

void PixovaFilter::bindAdditionalInputTextures(PixovaGLProgram &, QOpenGLFunctions_3_2_Core *) {}

void PixovaFilter::draw(PixovaOpenGLContext &context, int)
{
    context.drawQuad(kImageVertices, {textureCoordinates()});
}

const float *PixovaFilter::textureCoordinates() const { return kNoRotationTextureCoordinates; }

void PixovaFilter::releaseInputFramebuffers()
{
    if (m_firstInputFramebuffer) m_firstInputFramebuffer->unlock();
    m_firstInputFramebuffer.reset();
}

void PixovaFilter::informTargetsAboutNewFrameAtTime(double frameTime)
{
    // Emptying the member ensures that a frame is announced once. With two targets the lock count
    // goes from 1 to 3, then to 2 when the filter lets go.
    const std::shared_ptr<PixovaFramebuffer> output = std::exchange(m_outputFramebuffer, nullptr);
    if (!output) return;
    // The targets lock the frame first; then the filter lets go of its own hold.
    informTargets(output, frameTime, [&output] { output->unlock(); });
}

void PixovaFilter::setUniform(const QByteArray &uniform, int stage, UniformBlock block)
{
    // Written onto the program before every draw (replayUniforms).
    performWhenMade([uniform, stage, block = std::move(block)](PixovaFilter &filter) {
        // A later value for the same name and stage replaces the earlier one, so the map holds one
        // block per uniform.
        filter.m_uniformStateRestorationBlocks[size_t(stage)][uniform] = block;
    });
}

void PixovaFilter::replayUniforms(int stage, PixovaGLProgram &program, QOpenGLFunctions_3_2_Core *gl)
{
    // Programs come from a cache keyed by their sources, so another filter may have written its
    // own values since the last draw.
    for (const auto &[uniform, block] : m_uniformStateRestorationBlocks[size_t(stage)])
        block(gl, program.uniformIndex(uniform));
}

} // namespace platform::gpu
