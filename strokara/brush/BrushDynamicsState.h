#pragma once
// The working state of the brush dynamics: the debug switch (random numbers
// from the fixed tables) and the values the rules remember between calls,
// the last angle of each direction form (Radian, radianBlock), the last
// dab position and repeat counter of each position form (PositionTingle,
// positionTingleBlock), and the direction of the stroke being laid, which
// the dab renderers turn and scatter their dabs by.
//
// The rules work on the current state: the one a
// CurrentStateScope<BrushDynamicsState> made current, else the process's
// default state, which every caller that never makes one current shares. A
// canvas owns one and makes it current around its own painting, so its
// renderers (line, sub line, smudge) share their canvas's remembered values
// and debug switch and no other canvas's.
//
// Main thread only; not synchronised.

#include "strokara/stroke/LPTypes.h"

#include <cstdint>

namespace strokara {

struct BrushDynamicsState {
    // What a position form remembers: the last dab position it saw and how
    // often in a row it came again.
    struct PositionMemory {
        LPPosition last = {0.0f, 0.0f};
        bool seen = false;
        int64_t repeat = 0;
    };

    // The state the rules work on now.
    static BrushDynamicsState &current();
    // Installs `state` (null: the default state); returns the one it replaced
    // (null when that was the default state).
    static BrushDynamicsState *makeCurrent(BrushDynamicsState *state);

    bool isDebug = false;
    PositionMemory functionPosition;
    PositionMemory blockPosition;
    float functionAngle = 0.0f;
    float blockAngle = 0.0f;
    float strokeRadian = 0.0f;
};

} // namespace strokara
