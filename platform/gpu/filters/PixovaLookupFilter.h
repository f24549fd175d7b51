#pragma once
// Maps every colour through a lookup table: the first input is the frame,
// the second (texture index 1) a 512 by 512 picture of 8 by 8 tiles of 64
// by 64, usually a still picture that is processed once. Intensity mixes
// the mapped colour in (1 unless set).
// Shader: resources/shaders/gpu/Lookup.fsh (its formula is written above it).

#include "platform/gpu/PixovaTwoInputFilter.h"

namespace platform::gpu {

class PixovaLookupFilter : public PixovaTwoInputFilter {
public:
    PixovaLookupFilter();

    void setIntensity(float intensity);
    float intensity() const { return m_intensity; }

private:
    float m_intensity = 1.0f;
};

} // namespace platform::gpu
