#pragma once
// The clip walk of one video track: for a playhead time x, the clip under
// the playhead (the current clip), whether x lies in its head or tail
// transition and with which progress, and the incoming clip when the tail
// transition blends two clips. The preview's track view asks it on every
// playhead change and routes the answer to its two output views and its
// sound; the export asks it for every frame, so both show the same clips.
//
// A clip's window is [start, start + duration], both ends included, where
// start is the clip's transtionStartTime (the running start the seek and
// the export use too, so picture and seek never disagree). The first clip
// in list order whose window holds x wins: at a shared end the earlier clip
// is shown. Durations of head and tail transitions are 32-bit floats, as
// the transition summary stores them; a duration that is not a positive
// finite number counts as none, and nothing ever divides by it.
//
// Pure functions; the form over plain clip records runs on any thread, the
// form over sources reads their transition summaries (main thread).

#include "app/render/TrackWalkClip.h"
#include "app/render/TrackWalkResult.h"

#include <memory>
#include <span>
#include <vector>

class OVSource;

class TrackWalk {
public:
    TrackWalk() = delete;

    // The highest progress a running transition reports: 1 switches it off.
    static constexpr double kProgressCap = 0.999;
    // The spotlight on a last clip repeats in cycles of this length (s).
    static constexpr double kOnlyLastCycle = 1.5;

    // The walk over clips in list order (taken as timeline order).
    static TrackWalkResult walk(std::span<const TrackWalkClip> clips, double x);
    // The same over a track's sources, read through clipOf.
    static TrackWalkResult walk(const std::vector<std::shared_ptr<OVSource>> &clips, double x);

    // What the walk reads of a track clip: transtionStartTime, duration
    // and the "first" and "tail" entries of its transition summary (a
    // missing entry reads as type 0 and duration 0).
    static TrackWalkClip clipOf(OVSource &source);
};
