#pragma once
// Hue rotation in degrees, 0 leaves the colour unchanged.
// Shader: resources/shaders/gpu/Hue.fsh (its formula is written above it).

#include "platform/gpu/filters/PixovaSingleUniformFilter.h"

namespace platform::gpu {

class PixovaHueFilter : public PixovaSingleUniformFilter {
public:
    PixovaHueFilter() : PixovaSingleUniformFilter(QStringLiteral("Hue.fsh"), QByteArrayLiteral("hueAdjust"), 0.0f) {}

    void setHue(float value) { setValue(value); }
    float hue() const { return value(); }
};

} // namespace platform::gpu
