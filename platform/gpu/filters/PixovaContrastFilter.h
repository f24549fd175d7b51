#pragma once
// Contrast: 0 .. 4 about mid grey, 1 leaves the colour unchanged.
// Shader: resources/shaders/gpu/Contrast.fsh (its formula is written above it).

#include "platform/gpu/filters/PixovaSingleUniformFilter.h"

namespace platform::gpu {

class PixovaContrastFilter : public PixovaSingleUniformFilter {
public:
    PixovaContrastFilter() : PixovaSingleUniformFilter(QStringLiteral("Contrast.fsh"), QByteArrayLiteral("contrast"), 1.0f) {}

    void setContrast(float value) { setValue(value); }
    float contrast() const { return value(); }
};

} // namespace platform::gpu
