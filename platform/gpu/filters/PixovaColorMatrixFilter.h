#pragma once
// A 3 by 3 colour matrix on red, green and blue, mixed in by an intensity
// (1 unless set). The matrix is given row by row: output component r is
// row r times the colour. Starts as the identity.
// Shader: resources/shaders/gpu/ColorMatrix.fsh (its formula is written above it).

#include "platform/gpu/PixovaFilter.h"

namespace platform::gpu {

class PixovaColorMatrixFilter : public PixovaFilter {
public:
    using Matrix = std::array<double, 9>;
    static constexpr Matrix kIdentity{1, 0, 0, 0, 1, 0, 0, 0, 1};

    PixovaColorMatrixFilter();

    void setColorMatrix(const Matrix &rows);
    const Matrix &colorMatrix() const { return m_colorMatrix; }
    void setIntensity(float intensity);
    float intensity() const { return m_intensity; }

private:
    Matrix m_colorMatrix = kIdentity;
    float m_intensity = 1.0f;
};

} // namespace platform::gpu
