#pragma once
// Brightness: -1 .. 1 added to the colour, 0 leaves it unchanged.
// Shader: resources/shaders/gpu/Brightness.fsh (its formula is written above it).

#include "platform/gpu/filters/PixovaSingleUniformFilter.h"

namespace platform::gpu {

class PixovaBrightnessFilter : public PixovaSingleUniformFilter {
public:
    PixovaBrightnessFilter() : PixovaSingleUniformFilter(QStringLiteral("Brightness.fsh"), QByteArrayLiteral("brightness"), 0.0f) {}

    void setBrightness(float value) { setValue(value); }
    float brightness() const { return value(); }
};

} // namespace platform::gpu
