#pragma once
// The Gaussian blur: a vertical and a horizontal pass of one program whose
// fragment shader is made from the file "GaussianBlur.fsh" with the
// sampling radius and the normalised weights of the blur written in.
//
// A new blur has a radius of 2.0 pixels and shaders for a sampling radius
// of 4 at sigma 2.0. Setting a radius that rounds to another whole number
// of pixels makes shaders for sigma = that number (sampling radius
// samplingRadiusForSigma) and switches both passes to them; any other
// setting changes nothing. The programs are built from the shaders in use
// wherever the filter renders.

#include "platform/gpu/PixovaTwoPassTextureSamplingFilter.h"

namespace platform::gpu {

class PixovaGaussianBlurFilter : public PixovaTwoPassTextureSamplingFilter {
public:
    PixovaGaussianBlurFilter();

    void setBlurRadiusInPixels(double radius);
    double blurRadiusInPixels() const { return m_blurRadiusInPixels; }

    // Records the pair as the source of both passes, between two renders;
    // the next render builds both programs from it. Returns at once.
    void switchToVertexShader(const QString &vertexShader, const QString &fragmentShader);

    // Samples each side of the centre that reach weights of 1/256:
    // floor(sqrt(-2 sigma^2 ln(sqrt(2 pi sigma^2) / 256))), rounded up to
    // an even number; 0 for sigma below 1.
    static int samplingRadiusForSigma(double sigma);
    // The blur's fragment shader for the sampling radius and sigma: weights
    // w_i = exp(-i^2 / (2 sigma^2)) for i = 0 .. radius, normalised so that
    // w_0 + 2 (w_1 + ... + w_radius) = 1.
    static QString fragmentShaderForBlur(int samplingRadius, double sigma);

private:
    double m_blurRadiusInPixels = 2.0;
};

} // namespace platform::gpu
