#pragma once
// When an annotation shows and how loud a sound layer plays: the layer's
// rules, shared with the export.

class OVSource;

namespace annotations {

// Whether the annotation shows at project time `time`: start <= time <=
// start + duration, both ends included; a window that is not a pair of
// finite, non-negative numbers never shows.
bool isShownAt(const OVSource &source, double time);

// The keyed volume of a sound layer at project time `time` (keys from
// `keyFrameStartTime()`, held outside them, the stored volume without
// keys; 1 for a source without one).
double layerVolume(const OVSource &source, double time);

} // namespace annotations
