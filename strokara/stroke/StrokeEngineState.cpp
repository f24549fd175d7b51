/*
 * Frees what a stroke state still holds and leaves tracking of the current state to one file-wide
 * slot.
 */
#include "strokara/stroke/StrokeEngineState.h"

#include "strokara/stroke/CurrentStateSlot.h"

#include <cstdlib>

namespace strokara {
namespace {

CurrentStateSlot<StrokeEngineState> s_slot;

} // namespace

StrokeEngineState::~StrokeEngineState()
{
    std::free(trace.points);
    // Once fetched, the array is the caller's to free.
    if (pointsOwned) std::free(points);
}

StrokeEngineState &StrokeEngineState::current() { return s_slot.current(); }

StrokeEngineState *StrokeEngineState::makeCurrent(StrokeEngineState *state) { return s_slot.install(state); }

} // namespace strokara
