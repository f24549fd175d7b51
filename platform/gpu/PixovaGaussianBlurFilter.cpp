/*
 * Writes the sampling radius and weights of a blur into a shader template as text and gives the
 * result to both passes. setBlurRadiusInPixels rounds the radius, uses it as sigma, derives the
 * sampling radius from it and hands the source to switchToVertexShader, which records it and
 * invalidates the programs built before.
 */
#include "platform/gpu/PixovaGaussianBlurFilter.h"

#include "platform/gpu/PixovaShaderFiles.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

#include <cmath>
#include <numbers>
#include <vector>

namespace platform::gpu {
namespace {

constexpr int kInitialSamplingRadius = 4;
constexpr double kInitialSigma = 2.0;

} // namespace

PixovaGaussianBlurFilter::PixovaGaussianBlurFilter()
    : PixovaTwoPassTextureSamplingFilter(PixovaShaderFiles::vertexShader(),
                                         fragmentShaderForBlur(kInitialSamplingRadius, kInitialSigma),
                                         PixovaShaderFiles::vertexShader(),
                                         fragmentShaderForBlur(kInitialSamplingRadius, kInitialSigma))
{
}

int PixovaGaussianBlurFilter::samplingRadiusForSigma(double sigma)
{
    if (sigma < 1.0) return 0;
    const double edgeWeight = 1.0 / 256.0;
    // For sigma 2 the root is about 5.6, floored to 5 and then raised to 6; sigma 1 gives 3 and
    // then 4.
    const double radius =
        std::floor(std::sqrt(-2.0 * sigma * sigma * std::log(edgeWeight * std::sqrt(2.0 * std::numbers::pi * sigma * sigma))));
    const int whole = int(radius);
    return whole + whole % 2;
}

QString PixovaGaussianBlurFilter::fragmentShaderForBlur(int samplingRadius, double sigma)
{
    std::vector<double> weights(size_t(samplingRadius) + 1);
    double sum = 0.0;
    for (int i = 0; i <= samplingRadius; ++i) {
        // At sigma 0 or below the centre takes the whole weight, which also avoids dividing by
        // zero.
        const double weight = sigma > 0.0 ? std::exp(-double(i * i) / (2.0 * sigma * sigma)) : (i == 0 ? 1.0 : 0.0);
        weights[size_t(i)] = weight;
        // Each weight but the centre's serves both sides, so it counts twice. Radius 4 at sigma 2
        // sums to about 4.898, which makes the centre weight about 0.204.
        sum += i == 0 ? weight : 2.0 * weight;
    }
    QStringList values;
    for (double weight : weights) values << QString::number(weight / sum, 'f', 9);
    const QString count = QString::number(samplingRadius + 1);
    QString text = PixovaShaderFiles::source(QStringLiteral("GaussianBlur.fsh"));
    text.replace(QRegularExpression(QStringLiteral("^#define SAMPLING_RADIUS .*$"), QRegularExpression::MultilineOption),
                 QStringLiteral("#define SAMPLING_RADIUS %1").arg(samplingRadius));
    // The array has one element more than the radius, for the centre: radius 4 gives 5 weights.
    text.replace(QRegularExpression(QStringLiteral("^const float blurWeights.*$"), QRegularExpression::MultilineOption),
                 QStringLiteral("const float blurWeights[%1] = float[%1](%2);").arg(count, values.join(QStringLiteral(", "))));
    return text;
}

void PixovaGaussianBlurFilter::setBlurRadiusInPixels(double radius)
{
    const double rounded = std::round(radius);
    // Whole pixels are compared: from 2, a radius of 2.4 changes nothing, while 2.5 rounds to 3
    // and makes new shaders.
    if (rounded == std::round(m_blurRadiusInPixels)) return;
    m_blurRadiusInPixels = rounded;
    const QString vertexShader = PixovaShaderFiles::vertexShader();
    switchToVertexShader(vertexShader, fragmentShaderForBlur(samplingRadiusForSigma(rounded), rounded));
}

void PixovaGaussianBlurFilter::switchToVertexShader(const QString &vertexShader, const QString &fragmentShader)
{
    // Between two renders: the next one builds the programs from these sources.
    performWhenMade([vertexShader, fragmentShader](PixovaFilter &filter) {
        auto &blur = static_cast<PixovaGaussianBlurFilter &>(filter);
        blur.recordShaderStrings(0, vertexShader, fragmentShader);
        blur.recordShaderStrings(1, vertexShader, fragmentShader);
        blur.invalidatePrograms();
    });
}

} // namespace platform::gpu
