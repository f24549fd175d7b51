#pragma once
// The working state of the stroke engine (the lp... functions): the current
// parameter block, the dab trace, the output of the last append call, the
// targets of the piece being laid, the taper flags and the radius floor.
//
// The engine works on the current state: the one a
// CurrentStateScope<StrokeEngineState> made current, else the process's
// default state, which every caller that never makes one current shares.
// A canvas owns one and makes it current around its own engine calls, so
// strokes of two canvases whose input events interleave do not change each
// other; the line and sub-line blocks of one canvas share its state (the
// later start call decides the start taper and the radius floor for both).
// The random generator behind lpRandom is the platform's and stays one per
// process.
//
// Main thread only; not synchronised.

#include "strokara/stroke/LPTypes.h"

namespace strokara {

struct StrokeEngineState {
    StrokeEngineState() = default;
    // Releases the trace and an output nobody fetched.
    ~StrokeEngineState();
    StrokeEngineState(const StrokeEngineState &) = delete;
    StrokeEngineState &operator=(const StrokeEngineState &) = delete;

    // The state the engine works on now.
    static StrokeEngineState &current();
    // Installs `state` (null: the default state); returns the one it replaced
    // (null when that was the default state).
    static StrokeEngineState *makeCurrent(StrokeEngineState *state);

    LPParaObj *block = nullptr; // the current block; null = lpDefaultParaObj
    LPTrace trace = {nullptr, 0, 0};
    LPPoint *points = nullptr;  // output of the last append call
    uint32_t numberOfPoints = 0;
    bool pointsOwned = false;   // true until the caller fetches `points`
    float newSegPressure = 1.0f;
    float newSegAltitude = 1.0f;
    float newSegSpeed = 1.0f;
    bool needStartDur = false;
    bool needEnd = false;
    float radiusFloor = 0.0f;
};

} // namespace strokara
