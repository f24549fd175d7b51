#pragma once
// The steps of the clip gestures as plain functions of numbers, so every
// limit can be checked without a display: the Shift snap of a moved clip,
// one step of a head or a tail trim, the free interval a moved clip stays
// in, and where a blade cuts. Times are seconds, positions points, W the
// timeline scale (points per second). Trim offsets are media seconds; the
// timeline part of a trim counts `speed` times in the media. Any thread.

#include <optional>
#include <vector>

namespace tracks {

// ---- Moving ----

// A snap target of a moved clip: its start and length in points (the
// playhead is a target one point long).
struct SnapTarget {
    float start = 0;
    float length = 0;
};

// The snapped x of a moved clip's frame (x, width): for each target, in
// order, the first of start-to-start, end-to-end, end-to-start and
// start-to-end within 36 points decides, and drops the target when the
// frame has already passed that edge by more than 2 points in the
// direction of motion (right when x > `previousX`); the nearest target
// wins, the earlier on a tie. None without one.
std::optional<double> snappedMoveX(double x, double width, double previousX, const std::vector<SnapTarget> &targets);

// Where a moved clip's frame may go: at least `lower` (0, or the previous
// clip's right edge) and at most `upper` - width (the next clip's left
// edge; none for the last clip), so no step carries it over a neighbour.
double clampToFreeInterval(double x, double width, double lower, std::optional<double> upper);

// ---- Trimming ----

struct ClipTiming {
    double startTime = 0;
    double duration = 0;
    double trimLocation = 0;
};

struct MediaLimits {
    bool isVideo = true;
    double speed = 1;
    double originalDuration = 0;
};

struct HeadTrimInput {
    ClipTiming clip;
    MediaLimits media;
    double dx = 0; // pointer points since the previous step
    double W = 0;
    bool shift = false;
    double playhead = 0;
    // The previous clip's end, none for the first clip.
    std::optional<double> previousEnd;
    // The earliest start the row allows; none for no limit.
    std::optional<double> minStart;
};

// One head-trim step: the end stays, the length is at least 0.2 s, a video
// clip is held at its media start (the start moves right by what is
// missing), Shift pulls the edge onto the playhead or the previous clip's
// end within 40 points while it moves left towards it.
ClipTiming headTrimStep(const HeadTrimInput &in);

struct TailTrimInput {
    ClipTiming clip;
    MediaLimits media;
    double dx = 0;
    double W = 0;
    double viewWidth = 0; // the clip view's width before the step
    bool shift = false;
    double playhead = 0;
    // The next clip's start, none for the last clip.
    std::optional<double> nextStart;
};

struct TailTrimResult {
    double duration = 0;
    double viewWidth = 0;
};

// One tail-trim step: the start stays, the view is at least 40 points
// wide, a video clip never runs past its media's end ((originalDuration -
// trimLocation) / speed), and Shift pulls the edge onto the playhead or
// the next clip's start within 40 points while it moves right towards it,
// letting go after a leftward step of more than 1 point.
TailTrimResult tailTrimStep(const TailTrimInput &in);

// ---- Blade ----

// The blade mark's x in row points for a pointer at `pointerX`: inside the
// clip view [clipX, clipRight], on the 0.1 s grid of the row.
double bladeMarkX(double pointerX, double clipX, double clipRight, double W);

// Whether a cut at `t` seconds into a clip of `duration` is made: more than
// 0.1 s from both ends.
bool isCutAllowed(double t, double duration);

} // namespace tracks
