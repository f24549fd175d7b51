/*
 * Builds the inputs of the look tests and measures their results. clipWith() and rampPicture()
 * supply clips and pictures, and applyLookupOnCpu() computes a lookup without the GPU as an
 * independent reference. The two measures complement each other: one reports the single worst
 * component, the other the average error over the picture.
 */
#include "tests/render-looks/LookTestSupport.h"

#include "app/model/sources/OVSource.h"
#include "app/model/sources/OVSourceParameter.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace looks::test {

std::shared_ptr<OVSource> clipWith(const ClipSettings &settings)
{
    // A source from init() already has a parameter object, so the settings can be written straight
    // away.
    auto source = OVSource::init();
    OVSourceParameter *parameter = source->parameter();
    parameter->setIsSupportFilter(settings.supportFilter);
    parameter->setIsSupportHue(settings.supportHue);
    parameter->setIsSupportBrightness(settings.supportBrightness);
    parameter->setHue(settings.hue);
    parameter->setSaturation(settings.saturation);
    parameter->setLightness(settings.lightness);
    parameter->setBrightness(settings.brightness);
    parameter->setContrast(settings.contrast);
    source->setCropType(settings.cropType);
    source->setCropRect(settings.cropRect);
    return source;
}

QImage rampPicture()
{
    QImage image(32, 32, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            image.setPixelColor(x, y, QColor(x * 8, y * 8, ((x + y) * 4) % 256, 255));
    return image;
}

namespace {

// Blue selects the tile, red and green the place inside it. For blue 10 that is column 2 and row
// 1, so the pixel is (128 + r, 64 + g). All three indices must lie between 0 and 63.
std::array<double, 3> texel(const QImage &table, int r, int g, int b)
{
    const QColor c = table.pixelColor((b % 8) * 64 + r, (b / 8) * 64 + g);
    return {c.redF(), c.greenF(), c.blueF()};
}

} // namespace

QImage applyLookupOnCpu(const QImage &picture, const QImage &table)
{
    QImage out(picture.size(), QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            // Scales each component to the 64 table levels: 128 of 255 becomes about 31.62, which
            // lies between levels 31 and 32 with a fraction of 0.62.
            const std::array<double, 3> u{c.redF() * 63, c.greenF() * 63, c.blueF() * 63};
            std::array<int, 3> low{}, high{};
            std::array<double, 3> f{};
            for (int i = 0; i < 3; ++i) {
                low[i] = int(std::floor(u[i]));
                // Full intensity gives level 63, which has no upper neighbour; the clamp keeps the
                // read inside the tile, and the fraction is 0 there.
                high[i] = std::min(63, low[i] + 1);
                f[i] = u[i] - low[i];
            }
            std::array<double, 3> mapped{};
            // Each bit of corner picks the lower or upper level of one component. Corner 5 takes
            // upper red, lower green and upper blue, weighted f[0] * (1 - f[1]) * f[2]. The eight
            // weights add up to 1.
            for (int corner = 0; corner < 8; ++corner) {
                const int r = corner & 1 ? high[0] : low[0];
                const int g = corner & 2 ? high[1] : low[1];
                const int b = corner & 4 ? high[2] : low[2];
                const double w = (corner & 1 ? f[0] : 1 - f[0]) * (corner & 2 ? f[1] : 1 - f[1]) * (corner & 4 ? f[2] : 1 - f[2]);
                const auto t = texel(table, r, g, b);
                for (int i = 0; i < 3; ++i) mapped[i] += w * t[i];
            }
            // The table maps colour alone, so the alpha comes from the input pixel.
            out.setPixelColor(x, y, QColor::fromRgbF(float(mapped[0]), float(mapped[1]), float(mapped[2]), c.alphaF()));
        }
    }
    return out;
}

int largestDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size()) return -1;
    // Both pictures are brought to one format first so that bytes line up. Alpha is compared too,
    // and colours are compared after multiplication by it.
    const QImage x = a.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    int largest = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int i = 0; i < x.width() * 4; ++i)
            largest = std::max(largest, std::abs(int(x.constScanLine(row)[i]) - int(y.constScanLine(row)[i])));
    return largest;
}

double psnr(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB888);
    const QImage y = b.convertToFormat(QImage::Format_RGB888);
    // A size mismatch or a null picture scores 0, the worst result, and so fails any minimum a
    // caller sets.
    if (x.size() != y.size() || x.isNull()) return 0.0;
    double sum = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int i = 0; i < x.width() * 3; ++i) {
            const double d = double(x.constScanLine(row)[i]) - double(y.constScanLine(row)[i]);
            sum += d * d;
        }
    const double mse = sum / (x.width() * x.height() * 3.0);
    // Identical pictures would divide by zero, so they get a fixed 99. Otherwise a mean squared
    // error of 6.5025 gives 10 * log10(65025 / 6.5025) = 40 dB.
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

} // namespace looks::test
