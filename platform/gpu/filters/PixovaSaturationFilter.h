#pragma once
// Saturation: 0 (grey) .. 2, 1 leaves the colour unchanged.
// Shader: resources/shaders/gpu/Saturation.fsh (its formula is written above it).

#include "platform/gpu/filters/PixovaSingleUniformFilter.h"

namespace platform::gpu {

class PixovaSaturationFilter : public PixovaSingleUniformFilter {
public:
    PixovaSaturationFilter() : PixovaSingleUniformFilter(QStringLiteral("Saturation.fsh"), QByteArrayLiteral("saturation"), 1.0f) {}

    void setSaturation(float value) { setValue(value); }
    float saturation() const { return value(); }
};

} // namespace platform::gpu
