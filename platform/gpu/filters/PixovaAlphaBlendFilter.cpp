/*
 * Keeps the mix in two places, a member for reading back and the shader's "mixturePercent"
 * uniform.
 */
#include "platform/gpu/filters/PixovaAlphaBlendFilter.h"

#include "platform/gpu/PixovaShaderFiles.h"

namespace platform::gpu {

PixovaAlphaBlendFilter::PixovaAlphaBlendFilter()
    : PixovaTwoInputFilter(PixovaShaderFiles::source(QStringLiteral("AlphaBlend.fsh")))
{
    // The member initialiser does not reach the shader, so the default is sent here.
    setMix(m_mix);
}

void PixovaAlphaBlendFilter::setMix(float mix)
{
    m_mix = mix;
    setFloat(mix, QByteArrayLiteral("mixturePercent"));
}

} // namespace platform::gpu
