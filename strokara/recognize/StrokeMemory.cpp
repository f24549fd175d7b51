/*
 * Routes the choice of current memory through one shared slot and empties a memory, strokes alone
 * or everything.
 */
#include "strokara/recognize/StrokeMemory.h"

#include "strokara/stroke/CurrentStateSlot.h"

namespace strokara {
namespace {

CurrentStateSlot<StrokeMemory> s_slot;

} // namespace

StrokeMemory &StrokeMemory::current() { return s_slot.current(); }

StrokeMemory *StrokeMemory::makeCurrent(StrokeMemory *memory) { return s_slot.install(memory); }

void StrokeMemory::releaseStrokes()
{
    // Swapping with an empty temporary gives the storage back; clear() would keep each vector's
    // capacity.
    for (auto &stroke : pointsSave)
        std::vector<RecognitionPoint>().swap(stroke);
}

void StrokeMemory::reset()
{
    releaseStrokes();
    shapeResult.fill(RecognitionResult{});
    result.fill(0);
    numberInput = 0;
}

} // namespace strokara
