#pragma once
// Where a clip row puts its clip views and transition markers, as plain
// functions of the clips' times and the track's transitions, so the rules
// can be checked without a display.
//
// The row's x axis is the project's play time at W points per second: a
// clip lies at (startTime - L) x W, L being the length of the overlapping
// transitions met before it, and an overlap takes its length out of both
// clips' views, so a view shows only the part of its clip that plays
// alone. A clip that would start before the previous view's right edge is
// pushed to it, and its start time is rewritten to match. Any thread.

#include "app/model/document/OrbitTransition.h"
#include "app/timeline/scale/PlayheadSnap.h"

#include <memory>
#include <optional>
#include <vector>

namespace tracks {

struct ClipTimes {
    double startTime = 0;
    double duration = 0;
};

struct ClipPlacement {
    double x = 0;
    double width = 0;
    // The clip's start time after the push to the right (equal to the
    // given one when nothing was pushed).
    double startTime = 0;
    // The first second of the clip that its view shows.
    double startingTime = 0;
};

// The views of the clips, given in clip order, at W points per second.
std::vector<ClipPlacement> layoutClips(const std::vector<ClipTimes> &clips,
                                       const std::vector<std::shared_ptr<OrbitTransition>> &transitions, double W);

struct MarkerPlacement {
    double x = 0;
    double width = 0;
};

// The marker of a transition beside the clip views placed by layoutClips:
// at its clip's left edge for a head transition, at the right edge of the
// first clip for an overlap, else that edge less the first part. A marker
// whose first clip has no view keeps `currentX`.
MarkerPlacement placeMarker(const OrbitTransition &transition, const std::vector<ClipPlacement> &clips, double W,
                            double currentX);

// The position a clip dropped at row x `X` (viewport offset included) takes
// among the clips, by their middles.
qsizetype insertionIndex(const std::vector<ClipTimes> &clips, double W, double X);

// A transition marker's extent in row points.
struct MarkerSpan {
    double x = 0;
    double right = 0;
};

// The marker edge nearest to row x `px` within 36 points, as seconds at
// `widthOfSeconds`; an edge at x 0 or before gives none.
std::optional<timeline::MarkerEdge> nearestMarkerEdge(const std::vector<MarkerSpan> &markers, double px,
                                                      double widthOfSeconds);

// Keeps the first answer, replaced by a later one only when that is
// strictly nearer (the rows are asked in track order).
std::optional<timeline::MarkerEdge> nearerEdge(std::optional<timeline::MarkerEdge> kept,
                                               std::optional<timeline::MarkerEdge> next);

} // namespace tracks
