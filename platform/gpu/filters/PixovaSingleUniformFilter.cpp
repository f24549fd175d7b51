/*
 * Builds a filter from a shader file and keeps one float in step with the uniform named at
 * construction.
 */
#include "platform/gpu/filters/PixovaSingleUniformFilter.h"

#include "platform/gpu/PixovaShaderFiles.h"

namespace platform::gpu {

PixovaSingleUniformFilter::PixovaSingleUniformFilter(const QString &fragmentShaderFile, QByteArray uniform,
                                                     float neutralValue)
    : PixovaFilter(PixovaShaderFiles::source(fragmentShaderFile)), m_uniform(std::move(uniform)), m_value(neutralValue)
{
    // Sends the neutral value to the shader; the initialiser list sets only the member.
    setValue(neutralValue);
}

void PixovaSingleUniformFilter::setValue(float value)
{
    m_value = value;
    setFloat(value, m_uniform);
}

} // namespace platform::gpu
