/*
 * Keeps the matrix row by row in double for callers and sends the shader a reordered float copy,
 * with the intensity as a second uniform.
 */
#include "platform/gpu/filters/PixovaColorMatrixFilter.h"

#include "platform/gpu/PixovaShaderFiles.h"

namespace platform::gpu {

PixovaColorMatrixFilter::PixovaColorMatrixFilter()
    : PixovaFilter(PixovaShaderFiles::source(QStringLiteral("ColorMatrix.fsh")))
{
    setColorMatrix(kIdentity);
    setIntensity(m_intensity);
}

void PixovaColorMatrixFilter::setColorMatrix(const Matrix &rows)
{
    m_colorMatrix = rows;
    // GLSL takes matrices column by column.
    std::array<float, 9> columns{};
    // Entry (row, column) moves from index row * 3 + column to column * 3 + row: row 0, column 2
    // goes from 2 to 6.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            columns[size_t(column * 3 + row)] = float(rows[size_t(row * 3 + column)]);
    setMatrix3f(columns, QByteArrayLiteral("colorMatrix"));
}

void PixovaColorMatrixFilter::setIntensity(float intensity)
{
    m_intensity = intensity;
    setFloat(intensity, QByteArrayLiteral("intensity"));
}

} // namespace platform::gpu
