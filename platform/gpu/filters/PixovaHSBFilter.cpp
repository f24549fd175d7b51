/*
 * Folds hue, saturation and brightness changes into the single matrix that the base class sends to
 * the shader. Each operation builds its own matrix and passes it to apply, which combines it with
 * the current one.
 */
#include "platform/gpu/filters/PixovaHSBFilter.h"

#include <cmath>
#include <numbers>

namespace platform::gpu {

PixovaHSBFilter::Matrix PixovaHSBFilter::product(const Matrix &left, const Matrix &right)
{
    Matrix result{};
    for (size_t row = 0; row < 3; ++row)
        for (size_t column = 0; column < 3; ++column)
            for (size_t k = 0; k < 3; ++k) result[row * 3 + column] += left[row * 3 + k] * right[k * 3 + column];
    return result;
}

PixovaHSBFilter::Matrix PixovaHSBFilter::hueRotation(double degrees)
{
    const double angle = degrees * std::numbers::pi / 180.0;
    const double c = std::cos(angle);
    const double third = (1.0 - c) / 3.0;
    const double s = std::sin(angle) / std::sqrt(3.0);
    // Each row sums to c + 3 * third = 1, so greys stay put. At 120 degrees c is -0.5 and third
    // and s are both 0.5, giving rows (0, 0, 1), (1, 0, 0), (0, 1, 0).
    return Matrix{c + third, third - s, third + s, third + s, c + third, third - s, third - s, third + s, c + third};
}

PixovaHSBFilter::Matrix PixovaHSBFilter::saturationMatrix(double saturation)
{
    // The weights sum to 1, so greys keep their value at any saturation.
    constexpr double weights[3] = {0.3086, 0.6094, 0.0820};
    Matrix result{};
    for (size_t row = 0; row < 3; ++row)
        for (size_t column = 0; column < 3; ++column)
            result[row * 3 + column] = (1.0 - saturation) * weights[column] + (row == column ? saturation : 0.0);
    return result;
}

// Only the matrix goes back; the intensity stays as set.
void PixovaHSBFilter::reset() { setColorMatrix(kIdentity); }

void PixovaHSBFilter::rotateHue(double degrees) { apply(hueRotation(degrees)); }

void PixovaHSBFilter::adjustSaturation(double saturation) { apply(saturationMatrix(saturation)); }

void PixovaHSBFilter::adjustBrightness(double brightness)
{
    apply(Matrix{brightness, 0, 0, 0, brightness, 0, 0, 0, brightness});
}

void PixovaHSBFilter::apply(const Matrix &operation) { setColorMatrix(product(operation, colorMatrix())); }

} // namespace platform::gpu
