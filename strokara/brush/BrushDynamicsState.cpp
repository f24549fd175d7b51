/*
 * Keeps the one slot, private to this code, through which callers read or replace the state that
 * the brush dynamics work on.
 */
#include "strokara/brush/BrushDynamicsState.h"

#include "strokara/stroke/CurrentStateSlot.h"

namespace strokara {
namespace {

CurrentStateSlot<BrushDynamicsState> s_slot;

} // namespace

BrushDynamicsState &BrushDynamicsState::current() { return s_slot.current(); }

BrushDynamicsState *BrushDynamicsState::makeCurrent(BrushDynamicsState *state) { return s_slot.install(state); }

} // namespace strokara
