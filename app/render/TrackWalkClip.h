#pragma once
// What the clip walk of a track (TrackWalk) knows of one clip: its window
// on the timeline and its head and tail transitions. A plain value.

#include <cstdint>

struct TrackWalkClip {
    // Running start on the timeline (the clip's transtionStartTime), s.
    double start = 0;
    // Length of the clip's window on the timeline, s.
    double duration = 0;
    // Head transition ("first"): duration P (s, 32-bit as stored) and type f.
    float headDuration = 0;
    int32_t headType = 0;
    // Tail transition ("tail"): duration T (s, 32-bit as stored) and type g.
    float tailDuration = 0;
    int32_t tailType = 0;
};
