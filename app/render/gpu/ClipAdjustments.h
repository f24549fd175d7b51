#pragma once
// The per-clip adjustments a clip's parameters ask for, as the values of
// the stock filters that apply them:
//   hue         = hue                       (with the hue group)
//   saturation  = 1 + saturation x 0.01     (with the hue group)
//   exposure    = lightness x 0.02          (with the hue group)
//   brightness  = brightness x 0.007        (with the brightness group)
//   contrast    = 1 + contrast x 0.01       (with the brightness group)
// The hue group applies when the parameters have isSupportFilter and
// isSupportHue, the brightness group with isSupportFilter and
// isSupportBrightness. A stored value that is not a number counts as 0. The
// crop applies whatever the flags: cropType 2 cuts the region out (stock
// crop), 1 makes what lies outside it transparent (alpha crop).

#include <QtCore/QRectF>

class OVSource;

struct ClipAdjustments {
    bool hueGroup = false;
    bool brightnessGroup = false;
    double hue = 0.0;
    double saturation = 1.0;
    double exposure = 0.0;
    double brightness = 0.0;
    double contrast = 1.0;
    int cropType = 0;
    QRectF cropRect;

    // A null clip, or one without parameters, reads as all zero.
    static ClipAdjustments fromSource(const OVSource *source);

    bool operator==(const ClipAdjustments &) const = default;
};
