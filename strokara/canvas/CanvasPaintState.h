#pragma once
// The painting state a canvas keeps for itself: its stroke engine state and
// its brush dynamics state. A Scope makes both current around the canvas's
// own engine calls and dab drawing, and puts back what was current before,
// so canvases whose input events interleave paint as if each were alone.
//
// Main thread only.

#include "strokara/brush/BrushDynamicsState.h"
#include "strokara/stroke/CurrentStateScope.h"
#include "strokara/stroke/StrokeEngineState.h"

namespace strokara {

struct CanvasPaintState {
    class Scope {
    public:
        explicit Scope(CanvasPaintState &state) : m_engine(state.engine), m_dynamics(state.dynamics) {}

    private:
        CurrentStateScope<StrokeEngineState> m_engine;
        CurrentStateScope<BrushDynamicsState> m_dynamics;
    };

    StrokeEngineState engine;
    BrushDynamicsState dynamics;
};

} // namespace strokara
