/*
 * Reads a source's timing and keyed volume for one moment; neither function keeps state.
 */
#include "app/annotations/text/AnnotationSpan.h"

#include "app/model/sources/KeyValuesModel.h"
#include "app/model/sources/OVSource.h"

#include <cmath>

namespace annotations {

bool isShownAt(const OVSource &source, double time)
{
    const double start = source.startTime();
    const double duration = source.duration();
    // An infinite duration would otherwise match every later time.
    if (!std::isfinite(time) || !std::isfinite(start) || !std::isfinite(duration) || start < 0 || duration < 0)
        return false;
    return time >= start && time <= start + duration;
}

double layerVolume(const OVSource &source, double time)
{
    const double volume =
        KeyValuesModel::fetchKeyValue(&source, KeyValuesModel::Volume, time - source.keyFrameStartTime());
    // A fetched -1 means no volume is stored, so the layer plays at full volume.
    return volume == -1 ? 1.0 : volume;
}

} // namespace annotations
