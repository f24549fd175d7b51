#pragma once
// Exposure: -10 .. 10 stops, 0 leaves the colour unchanged.
// Shader: resources/shaders/gpu/Exposure.fsh (its formula is written above it).

#include "platform/gpu/filters/PixovaSingleUniformFilter.h"

namespace platform::gpu {

class PixovaExposureFilter : public PixovaSingleUniformFilter {
public:
    PixovaExposureFilter() : PixovaSingleUniformFilter(QStringLiteral("Exposure.fsh"), QByteArrayLiteral("exposure"), 0.0f) {}

    void setExposure(float value) { setValue(value); }
    float exposure() const { return value(); }
};

} // namespace platform::gpu
