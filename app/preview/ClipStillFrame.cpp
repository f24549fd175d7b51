#include "app/preview/ClipStillFrame.h"

#include "app/model/sources/Model.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/render/gpu/ClipAdjustments.h"
#include "app/render/gpu/GPUFilterManager.h"

namespace {

// The look in force: the clip's filterType while its look switch is on.
int lookOf(const OVSource &clip)
{
    const OVSourceParameter *parameter = clip.parameter();
    return parameter && parameter->isSupportFilter() ? parameter->filterType() : 0;
}

// No look, no crop, and adjustments at their neutral values (or their
// groups off): the pipeline would hand the frame back unchanged.
bool isNeutral(const OVSource &clip)
{
    const ClipAdjustments a = ClipAdjustments::fromSource(&clip);
    const bool hueNeutral = !a.hueGroup || (a.hue == 0 && a.saturation == 1 && a.exposure == 0);
    const bool brightnessNeutral = !a.brightnessGroup || (a.brightness == 0 && a.contrast == 1);
    return lookOf(clip) == 0 && a.cropType == 0 && hueNeutral && brightnessNeutral;
}

} // namespace

QImage ClipStillFrame::videoFrame(const QImage &frame, const std::shared_ptr<OVSource> &clip, qint32 orientation)
{
    if (!clip || frame.isNull() || frame.width() == 0 || frame.height() == 0)
        return {};
    if (isNeutral(*clip))
        return Model::image(frame, orientation);
    GPUFilterManager pipeline;
    const QImage filtered = pipeline.setupWithImage(frame, lookOf(*clip), clip);
    return filtered.isNull() ? QImage() : Model::image(filtered, orientation);
}

QImage ClipStillFrame::pictureFrame(const QImage &image, const std::shared_ptr<OVSource> &clip)
{
    if (!clip || image.isNull())
        return {};
    const OVSourceParameter *parameter = clip->parameter();
    if (!parameter || !parameter->isSupportFilter())
        return image;
    GPUFilterManager pipeline;
    return pipeline.setupWithImage(image, parameter->filterType(), clip);
}
