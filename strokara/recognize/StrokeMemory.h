#pragma once
// The recognition driver's memory of the last strokes, which lets a second
// stroke complete an arrow.
//
// The driver works on the current memory: the one a
// CurrentStateScope<StrokeMemory> made current, else the process's default
// memory, which every caller that never makes one current shares. A canvas
// owns one and makes it current around its own strokes, so a stroke on one
// canvas is never the previous stroke of the next one on another. Main
// thread only; not synchronised.

#include "strokara/recognize/RecognitionResult.h"

#include <array>
#include <cstdint>
#include <vector>

namespace strokara {

struct StrokeMemory {
    static constexpr int32_t kSlots = 10;
    static constexpr int32_t kHistorySize = 100;

    // The memory the driver works on now.
    static StrokeMemory &current();
    // Installs `memory` (null: the default memory); returns the one it
    // replaced (null when that was the default memory).
    static StrokeMemory *makeCurrent(StrokeMemory *memory);

    // The preprocessed points of each remembered stroke (recognition space).
    std::array<std::vector<RecognitionPoint>, kSlots> pointsSave;
    // The final result of each remembered stroke. A fold line's point array
    // is not kept here (its holder releases it), so its pointer is null.
    std::array<RecognitionResult, kSlots> shapeResult{};
    // History codes (see SaveResult); slots 0 to 9 are used.
    std::array<int32_t, kHistorySize> result{};
    // The slot of the stroke being recognised, 0 to 9.
    int32_t numberInput = 0;

    // Releases the stored strokes (after the tenth, the next starts at 0).
    void releaseStrokes();
    // Forgets everything: strokes, results, history codes and the slot.
    void reset();
};

} // namespace strokara
