/*
 * Keeps the intensity both as a readable member and as a shader uniform, on top of the two-input
 * base.
 */
#include "platform/gpu/filters/PixovaLookupFilter.h"

#include "platform/gpu/PixovaShaderFiles.h"

namespace platform::gpu {

PixovaLookupFilter::PixovaLookupFilter() : PixovaTwoInputFilter(PixovaShaderFiles::source(QStringLiteral("Lookup.fsh")))
{
    // Sends the default to the shader, which the member initialiser does not do.
    setIntensity(m_intensity);
}

void PixovaLookupFilter::setIntensity(float intensity)
{
    m_intensity = intensity;
    setFloat(intensity, QByteArrayLiteral("intensity"));
}

} // namespace platform::gpu
