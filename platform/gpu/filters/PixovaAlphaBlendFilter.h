#pragma once
// Lays the second input (texture index 1) over the first, weakened by the
// mix (0 .. 1, 0.5 unless set), source-over on premultiplied colour.
// Shader: resources/shaders/gpu/AlphaBlend.fsh (its formula is written above it).

#include "platform/gpu/PixovaTwoInputFilter.h"

namespace platform::gpu {

class PixovaAlphaBlendFilter : public PixovaTwoInputFilter {
public:
    PixovaAlphaBlendFilter();

    void setMix(float mix);
    float mix() const { return m_mix; }

private:
    float m_mix = 0.5f;
};

} // namespace platform::gpu
