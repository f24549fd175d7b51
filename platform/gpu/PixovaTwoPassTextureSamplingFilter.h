#pragma once
// A two-pass filter whose passes sample neighbouring texels: the first pass
// along the vertical axis, the second along the horizontal one. Before each
// pass the render writes the texel step of that pass into the uniforms
// "texelWidthOffset" and "texelHeightOffset": spacing / height vertically,
// spacing / width horizontally (spacings 1.0 unless set).

#include "platform/gpu/PixovaTwoPassFilter.h"

namespace platform::gpu {

class PixovaTwoPassTextureSamplingFilter : public PixovaTwoPassFilter {
public:
    using PixovaTwoPassFilter::PixovaTwoPassFilter;

    void setVerticalTexelSpacing(double spacing) { m_verticalTexelSpacing = spacing; }
    void setHorizontalTexelSpacing(double spacing) { m_horizontalTexelSpacing = spacing; }
    double verticalTexelSpacing() const { return m_verticalTexelSpacing; }
    double horizontalTexelSpacing() const { return m_horizontalTexelSpacing; }

protected:
    void setUniformsForPass(int stage, PixovaGLProgram &program, QOpenGLFunctions_3_2_Core *gl) override;

private:
    double m_verticalTexelSpacing = 1.0;
    double m_horizontalTexelSpacing = 1.0;
};

} // namespace platform::gpu
