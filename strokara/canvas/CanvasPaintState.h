#pragma once
// The painting state a canvas keeps for itself: its stroke engine state, its
// brush dynamics state (the stroke direction included) and its recognition
// memory. A Scope makes them current around the canvas's own engine calls,
// dab drawing and shape recognition, and puts back what was current before,
// so canvases whose input events interleave paint and recognise as if each
// were alone.
//
// Main thread only.

#include "strokara/brush/BrushDynamicsState.h"
#include "strokara/recognize/StrokeMemory.h"
#include "strokara/stroke/CurrentStateScope.h"
#include "strokara/stroke/StrokeEngineState.h"

namespace strokara {

struct CanvasPaintState {
    class Scope {
    public:
        explicit Scope(CanvasPaintState &state)
            : m_engine(state.engine)
            , m_dynamics(state.dynamics)
            , m_recognition(state.recognition)
        {
        }

    private:
        CurrentStateScope<StrokeEngineState> m_engine;
        CurrentStateScope<BrushDynamicsState> m_dynamics;
        CurrentStateScope<StrokeMemory> m_recognition;
    };

    StrokeEngineState engine;
    BrushDynamicsState dynamics;
    StrokeMemory recognition;
};

} // namespace strokara
