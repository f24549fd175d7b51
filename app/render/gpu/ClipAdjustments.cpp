/*
 * Turns a clip's stored parameters into filter values in one pass, falling back to the struct's
 * defaults wherever the clip or its parameters are missing.
 */
#include "app/render/gpu/ClipAdjustments.h"

#include "app/model/sources/OVSource.h"
#include "app/model/sources/OVSourceParameter.h"

#include <cmath>

namespace {

double numberOrZero(double value) { return std::isnan(value) ? 0.0 : value; }

} // namespace

ClipAdjustments ClipAdjustments::fromSource(const OVSource *source)
{
    ClipAdjustments adjustments;
    if (!source) return adjustments;
    adjustments.cropType = source->cropType();
    adjustments.cropRect = source->cropRect();
    const OVSourceParameter *parameter = source->parameter();
    // The crop is already copied here, so a clip without parameters keeps its crop while both
    // groups stay off.
    if (!parameter) return adjustments;
    adjustments.hueGroup = parameter->isSupportFilter() && parameter->isSupportHue();
    adjustments.brightnessGroup = parameter->isSupportFilter() && parameter->isSupportBrightness();
    adjustments.hue = numberOrZero(parameter->hue());
    // A stored 50 gives 1.5; NaN counts as 0 and gives the neutral 1.0.
    adjustments.saturation = 1.0 + numberOrZero(parameter->saturation()) * 0.01;
    adjustments.exposure = numberOrZero(parameter->lightness()) * 0.02;
    adjustments.brightness = numberOrZero(parameter->brightness()) * 0.007;
    adjustments.contrast = 1.0 + numberOrZero(parameter->contrast()) * 0.01;
    return adjustments;
}
