#pragma once
// Helpers of the look tests: clips with adjustments, 32 by 32 pictures, a
// CPU application of a lookup table, and PSNR.

#include <QtCore/QRectF>
#include <QtGui/QImage>

#include <memory>

class OVSource;

namespace looks::test {

struct ClipSettings {
    ClipSettings() = default;
    ClipSettings(bool filter, bool hueGroup, bool brightnessGroup, double hueValue, double saturationValue,
                 double lightnessValue, double brightnessValue, double contrastValue, int crop = 0, QRectF rect = {})
        : supportFilter(filter), supportHue(hueGroup), supportBrightness(brightnessGroup), hue(hueValue),
          saturation(saturationValue), lightness(lightnessValue), brightness(brightnessValue), contrast(contrastValue),
          cropType(crop), cropRect(rect)
    {
    }

    bool supportFilter = false;
    bool supportHue = false;
    bool supportBrightness = false;
    double hue = 0, saturation = 0, lightness = 0, brightness = 0, contrast = 0;
    int cropType = 0;
    QRectF cropRect;
};

std::shared_ptr<OVSource> clipWith(const ClipSettings &settings);

// An opaque 32 by 32 picture of smooth colour ramps (premultiplied RGBA).
QImage rampPicture();

// The lookup table (512 by 512, 8 by 8 tiles of 64) applied to the picture
// on the CPU: trilinear between the 64 levels of each component.
QImage applyLookupOnCpu(const QImage &picture, const QImage &table);

// The largest component difference in 8-bit steps; -1 when the sizes differ.
int largestDifference(const QImage &a, const QImage &b);

// PSNR in dB over red, green and blue of two opaque pictures of one size.
double psnr(const QImage &a, const QImage &b);

} // namespace looks::test
