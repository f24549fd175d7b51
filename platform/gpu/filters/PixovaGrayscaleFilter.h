#pragma once
// Grey of the same luminance.
// Shader: resources/shaders/gpu/Grayscale.fsh (its formula is written above it).

#include "platform/gpu/PixovaFilter.h"
#include "platform/gpu/PixovaShaderFiles.h"

namespace platform::gpu {

class PixovaGrayscaleFilter : public PixovaFilter {
public:
    PixovaGrayscaleFilter() : PixovaFilter(PixovaShaderFiles::source(QStringLiteral("Grayscale.fsh"))) {}
};

} // namespace platform::gpu
