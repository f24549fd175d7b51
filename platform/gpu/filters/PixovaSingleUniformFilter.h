#pragma once
// A stock filter steered by one float uniform: the shader file, the
// uniform's name and its neutral value make the filter. The named stock
// filters (brightness, contrast, exposure, saturation, hue) are these.

#include "platform/gpu/PixovaFilter.h"

namespace platform::gpu {

class PixovaSingleUniformFilter : public PixovaFilter {
public:
    PixovaSingleUniformFilter(const QString &fragmentShaderFile, QByteArray uniform, float neutralValue);

    void setValue(float value);
    float value() const { return m_value; }

private:
    QByteArray m_uniform;
    float m_value;
};

} // namespace platform::gpu
