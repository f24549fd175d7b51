#pragma once
// The filters of a clip's chain, in chain order; making them does no GPU
// work (each works in the context of the chain it is connected into):
// - lookFilters: the look's own filters (brightness and contrast values are
//   fractions of 255; HSB is the stock colour-matrix filter):
//     1 "Shader1"; 2 contrast 230, brightness 80, "Shader2";
//     3 grayscale, brightness 50, contrast 250;
//     4 grayscale, brightness 60, contrast 180, HSB saturation 1.2, "Shader4";
//     5 brightness 5, contrast 250, HSB saturation 1.5, "Shader5";
//     7 brightness 60, contrast 240, HSB saturation 1.4, "Shader7";
//     8 brightness 40, contrast 230, HSB hue -20 then saturation 1.2 then
//       brightness 0.95, "Shader81", "Shader82";
//     9 Gaussian blur of radius 2; 10 HSB saturation 1.7, "Shader10";
//     11-20 the lookup look of the type's picture.
//   Empty for 0, 6 and numbers outside 1-20; empty (the look is left out,
//   logged) when a shader or picture the look needs is missing.
// - clipFilters: pass-through, then the hue group (hue, saturation,
//   exposure) and the brightness group (brightness, contrast) when they
//   apply, then the crop (ClipAdjustments).
// - adjustmentFilters: the same without the pass-through; asked to leave
//   out the neutral ones, it makes an adjustment only when its value is not
//   the neutral one (hue, exposure, brightness 0; saturation, contrast 1).
// - shadowLookHead / shadowLookTail: the type-6 chain around the clip's
//   adjustments: brightness 50, then (after the adjustments without the
//   pass-through) contrast 210, HSB saturation 1.3 and "Shader6".

#include "platform/gpu/PixovaPipelineStage.h"

#include <vector>

struct ClipAdjustments;

using LookStages = std::vector<platform::gpu::PixovaPipelineStage>;

class LookFilterLists {
public:
    static LookStages lookFilters(int type);
    static LookStages clipFilters(const ClipAdjustments &adjustments);
    static LookStages adjustmentFilters(const ClipAdjustments &adjustments, bool leaveOutNeutral);
    static LookStages shadowLookHead();
    // Empty (logged) when "Shader6" is missing.
    static LookStages shadowLookTail();
};
