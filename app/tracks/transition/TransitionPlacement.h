#pragma once
// The pure rules of transitions dragged onto a clip row and of their
// markers' edges: where a dragged cell would put a transition, the lengths
// a dropped one takes from the clips' room, and the steps of an edge drag.
// Frames and x values are in the row's document coordinates; `scale` is
// points per second.

#include <QtCore/QList>
#include <QtCore/QRectF>

#include <optional>
#include <vector>

namespace tracks {

// Where a dragged transition goes: location 0 (nowhere), 1 head, 2 tail, 3
// between; `views` are positions in the list of clip frames given, in x
// order for location 3.
struct TransitionSpot {
    int location = 0;
    std::vector<size_t> views;
};

// The cell's frame against the clip frames (in their document order): a
// head within 10 points of a clip's left edge, a tail within 10 points of
// its right edge, and between when exactly two clips are straddled. Over
// the keyframe rows (the cell's y + the clip height below
// `keyFrameHeight`) nowhere.
TransitionSpot locateTransition(QRectF cell, const std::vector<QRectF> &clips, double keyFrameHeight,
                                double clipHeight);

// A clip's room for a new transition: its length, the seconds the first
// other transition on it takes, and whether that one sits at its head (the
// clip first in its positions, or a head transition).
struct ClipRoom {
    double length = 0;
    double taken = 0;
    bool isFirst = false;
};

// A dropped transition's lengths and its marker: a head or tail takes the
// room up to 1 s; between clips parts of at most 0.5 s each, lowered by
// the room (one entry of twice the smaller for an overlapping type). Not
// kept when a room is under 0.1 s.
struct TransitionDrop {
    bool kept = false;
    QList<double> durations;
    double markerX = 0;
    double width = 0;
};
TransitionDrop dropTransition(int location, bool overlap, const std::vector<ClipRoom> &rooms, QRectF firstClip,
                              double scale);

// A menu-added head or tail transition: min(1, clip − the other end's
// part); none under 0.1 s.
std::optional<double> menuTransitionLength(double clipDuration, double otherEnd);

// One step of an overlapping marker's edge drag: the left edge follows the
// pointer, the right edge half of it; under 0.2 s nothing; each clip keeps
// 30 points beside its other transition. The new length (one entry).
struct OverlapEdge {
    bool isLeft = false;
    double markerX = 0;
    double markerWidth = 0;
    double pointerX = 0;
    double scale = 0;
    double firstDuration = 0;
    double firstHead = 0;
    double lastDuration = 0;
    double lastTail = 0;
};
std::optional<double> overlapEdgeStep(const OverlapEdge &step);

// One step of any other marker's edge: the moving edge stays inside its
// clip (`clipLeft`..`clipRight`), the marker wider than 20 points and its
// new edge outside every other marker (`others`, half-open x spans). The
// marker's new x and width, or nothing.
struct MarkerEdgeStep {
    bool rightEdge = false;
    double markerX = 0;
    double markerWidth = 0;
    double pointerX = 0;
    double clipLeft = 0;
    double clipRight = 0;
    std::vector<std::pair<double, double>> others;
};
std::optional<std::pair<double, double>> markerEdgeStep(const MarkerEdgeStep &step);

} // namespace tracks
