#pragma once
// Hue, saturation and brightness as one colour matrix. Each operation
// applies after those before it (its matrix multiplies the current one
// from the left); reset returns to the identity.
// - rotateHue(h): rotation by h degrees about the grey axis,
//   R = cos h I + (1 - cos h) / 3 J + sin h / sqrt(3) K, with J all ones and
//   K = ((0, -1, 1), (1, 0, -1), (-1, 1, 0)); +120 turns red into green.
// - adjustSaturation(s): S = (1 - s) L + s I, every row of L being the
//   luminance weights (0.3086, 0.6094, 0.0820).
// - adjustBrightness(b): every component times b.

#include "platform/gpu/filters/PixovaColorMatrixFilter.h"

namespace platform::gpu {

class PixovaHSBFilter : public PixovaColorMatrixFilter {
public:
    void reset();
    void rotateHue(double degrees);
    void adjustSaturation(double saturation);
    void adjustBrightness(double brightness);

    static Matrix hueRotation(double degrees);
    static Matrix saturationMatrix(double saturation);
    static Matrix product(const Matrix &left, const Matrix &right);

private:
    void apply(const Matrix &operation);
};

} // namespace platform::gpu
