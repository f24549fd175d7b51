#pragma once
// The answer of the clip walk (TrackWalk) for one playhead time: which
// clips a track shows, at which alpha, and the transition type and
// progress its output views get. A plain value.

#include <cstdint>

struct TrackWalkResult {
    // Index of the clip under the playhead in the walked list; -1 when none
    // is (an empty track, a gap, after the last clip): both views then
    // show nothing.
    int current = -1;
    // Alpha of the current clip's view (a).
    double currentAlpha = 0;
    // Index of the incoming clip of a blend tail; -1 for none.
    int next = -1;
    // Alpha of the incoming clip's view (b).
    double nextAlpha = 0;
    // Transition progress p: below 1 while a transition runs (capped at
    // 0.999), 1 when none does.
    double progress = 1;
    // Transition type k handed to the output views (0 none).
    int32_t transitionType = 0;

    bool hasCurrent() const { return current >= 0; }
    bool hasNext() const { return next >= 0; }
};
