/*
 * Holds a second framebuffer beside the base filter's first and puts off the base class's frame
 * handling until both inputs have delivered. An input delivers in two steps, setInputFramebuffer()
 * and then newFrameReadyAtTime() with the same index. The received flags decide when to go on, and
 * the still flags decide what is kept afterwards.
 */
#include "platform/gpu/PixovaTwoInputFilter.h"

#include "platform/gpu/PixovaFramebuffer.h"
#include "platform/gpu/PixovaOpenGLContext.h"
#include "platform/gpu/PixovaShaderFiles.h"

#include <cmath>

namespace platform::gpu {
namespace {

constexpr unsigned kSecondInputUnit = 3;

} // namespace

PixovaTwoInputFilter::PixovaTwoInputFilter(const QString &fragmentShader)
    : PixovaTwoInputFilter(PixovaShaderFiles::twoInputVertexShader(), fragmentShader)
{
}

PixovaTwoInputFilter::PixovaTwoInputFilter(const QString &vertexShader, const QString &fragmentShader)
    : PixovaFilter(vertexShader, fragmentShader)
{
}

// Follows framebuffers, not added targets: it turns to 1 once one has been set at index 0, so a
// source meant for the second input but added earlier needs its index given to addTarget().
int PixovaTwoInputFilter::nextAvailableTextureIndex() const { return m_hasSetFirstTexture ? 1 : 0; }

void PixovaTwoInputFilter::setInputFramebuffer(const std::shared_ptr<PixovaFramebuffer> &framebuffer, int textureIndex)
{
    if (textureIndex == 0) {
        PixovaFilter::setInputFramebuffer(framebuffer, textureIndex);
        m_hasSetFirstTexture = true;
        return;
    }
    if (m_secondInputFramebuffer) m_secondInputFramebuffer->unlock();
    m_secondInputFramebuffer = framebuffer;
    if (m_secondInputFramebuffer) m_secondInputFramebuffer->lock();
}

void PixovaTwoInputFilter::newFrameReadyAtTime(double frameTime, int textureIndex)
{
    const bool still = std::isinf(frameTime);
    if (textureIndex == 0) {
        m_hasReceivedFirstFrame = true;
        m_firstFrameCheckDisabled = still;
    } else {
        m_hasReceivedSecondFrame = true;
        m_secondFrameCheckDisabled = still;
    }
    if (!m_hasReceivedFirstFrame || !m_hasReceivedSecondFrame) return;
    if (!m_firstInputFramebuffer || !m_secondInputFramebuffer) return;
    PixovaFilter::newFrameReadyAtTime(frameTime, 0);
    // A still input counts as received for the next round. With a movie at index 0 and a still
    // picture at index 1, the flags become false and true, so the next movie frame alone starts a
    // render.
    m_hasReceivedFirstFrame = m_firstFrameCheckDisabled;
    m_hasReceivedSecondFrame = m_secondFrameCheckDisabled;
}

void PixovaTwoInputFilter::bindAdditionalInputTextures(PixovaGLProgram &program, QOpenGLFunctions_3_2_Core *gl)
{
    if (m_secondInputFramebuffer)
        bindTexture(gl, program, QByteArrayLiteral("inputImageTexture2"), kSecondInputUnit, m_secondInputFramebuffer->texture());
}

void PixovaTwoInputFilter::draw(PixovaOpenGLContext &context, int)
{
    // The arrays become attributes 1 and 2; only the first input uses the base filter's texture
    // coordinates, the second is drawn unrotated.
    context.drawQuad(kImageVertices, {textureCoordinates(), kNoRotationTextureCoordinates});
}

void PixovaTwoInputFilter::releaseInputFramebuffers()
{
    // A still input keeps its frame for the next render.
    if (!m_firstFrameCheckDisabled) PixovaFilter::releaseInputFramebuffers();
    // Tests the same still flag that keeps the received flag set, so a flag carried over goes with
    // a framebuffer still held.
    if (!m_secondFrameCheckDisabled && m_secondInputFramebuffer) {
        m_secondInputFramebuffer->unlock();
        m_secondInputFramebuffer.reset();
    }
}

} // namespace platform::gpu
