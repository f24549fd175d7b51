/*
 * Works out where a dragged transition lands and how long it and its marker become, in free
 * functions that keep no state. The location number from locateTransition() is the one
 * dropTransition() expects. The two edge-step functions each compute one drag step from the
 * geometry passed in and return nothing when the step is refused.
 */
#include "app/tracks/transition/TransitionPlacement.h"

#include <algorithm>
#include <cmath>

namespace tracks {

namespace {

constexpr double kEdgeReach = 10;
constexpr double kEndMax = 1.0;
constexpr double kPartMax = 0.5;
constexpr double kMinRoom = 0.1;
constexpr double kOverlapMin = 0.2;
constexpr double kClipGuard = 30;
constexpr double kMarkerMinWidth = 20;

} // namespace

TransitionSpot locateTransition(QRectF cell, const std::vector<QRectF> &clips, double keyFrameHeight,
                                double clipHeight)
{
    TransitionSpot spot;
    if (keyFrameHeight > cell.y() + clipHeight) return spot;
    int location = 0;
    for (size_t i = 0; i < clips.size(); ++i) {
        const QRectF &clip = clips[i];
        // A match ends the scan, though a clip straddled earlier stays in the list.
        if (cell.right() < clip.right() && std::abs(clip.x() - cell.x()) < kEdgeReach) {
            spot.views.push_back(i);
            location = 1;
            break;
        }
        if (clip.x() < cell.x() && std::abs(clip.right() - cell.right()) < kEdgeReach) {
            spot.views.push_back(i);
            location = 2;
            break;
        }
        const bool leftInside = clip.x() < cell.x() && cell.x() < clip.right();
        const bool rightInside = clip.x() < cell.right() && cell.right() < clip.right();
        if (leftInside || rightInside) spot.views.push_back(i);
    }
    // Two entries mean between, whatever was matched above. With clips at 0..100 and 100..200, a
    // cell at 80..120 is near no edge but straddles both, giving location 3.
    if (spot.views.size() == 2) {
        std::sort(spot.views.begin(), spot.views.end(),
                  [&clips](size_t a, size_t b) { return clips[a].x() < clips[b].x(); });
        location = 3;
    }
    spot.location = location;
    if (location == 0) spot.views.clear();
    return spot;
}

TransitionDrop dropTransition(int location, bool overlap, const std::vector<ClipRoom> &rooms, QRectF firstClip,
                              double scale)
{
    TransitionDrop drop;
    if (rooms.empty() || !(scale > 0)) return drop;
    if (location == 1 || location == 2) {
        const double room = rooms.front().length - rooms.front().taken;
        drop.kept = room >= kMinRoom;
        // Room 0.6 gives 0.6 s and room 3 gives 1 s. Room under 0.1 also gives 1 s, but with kept
        // false, so kept has to be read first.
        const double d = room >= kMinRoom && room <= kEndMax ? room : kEndMax;
        drop.durations = {d};
        drop.width = d * scale;
        drop.markerX = location == 1 ? firstClip.x() : firstClip.right() - drop.width;
        return drop;
    }
    if (location != 3) return drop;
    drop.kept = true;
    double a = kPartMax;
    double b = kPartMax;
    // b is the part for the isFirst clip, a the other's. Rooms 0.3 and 2 give b = 0.3 and a = 0.5:
    // without overlap {0.3, 0.5}, at scale 100 a marker 80 wide starting 30 left of the first
    // clip's right edge; with overlap {0.6}, 60 wide from that edge.
    for (const ClipRoom &clip : rooms) {
        const double room = clip.length - clip.taken;
        if (room < kMinRoom) drop.kept = false;
        (clip.isFirst ? b : a) = std::min(kPartMax, room);
    }
    if (overlap) {
        const double n = std::min(a, b);
        drop.durations = {2 * n};
        drop.width = 2 * n * scale;
        drop.markerX = firstClip.right();
    } else {
        drop.durations = {b, a};
        drop.width = (a + b) * scale;
        drop.markerX = firstClip.right() - b * scale;
    }
    return drop;
}

std::optional<double> menuTransitionLength(double clipDuration, double otherEnd)
{
    // Rounding to float absorbs double error at the limit: 0.3 - 0.2 falls just under 0.1 as a
    // double but just above it as a float, and is accepted.
    const double room = float(clipDuration - otherEnd);
    if (room < kMinRoom) return std::nullopt;
    return std::min(kEndMax, room);
}

std::optional<double> overlapEdgeStep(const OverlapEdge &step)
{
    if (!(step.scale > 0)) return std::nullopt;
    const double right = step.markerX + step.markerWidth;
    // At x 100, width 60 and scale 100, the left edge pulled to 80 gives 80 points (0.8 s); the
    // right edge pulled from 160 to 180 gives 70 (0.7 s).
    const double width = step.isLeft ? step.markerWidth - (step.pointerX - step.markerX)
                                     : step.markerWidth + (step.pointerX - right) / 2;
    const double d = float(width / step.scale);
    if (d < kOverlapMin) return std::nullopt;
    const double g = kClipGuard / step.scale;
    // At scale 100 the guard is 0.3 s, so a 1 s clip with 0.2 s taken cuts a 0.8 s request to 0.5
    // s. The tighter clip decides.
    const double r1 = step.firstDuration - d - step.firstHead < g ? step.firstDuration - step.firstHead - g : d;
    const double r2 = step.lastDuration - d - step.lastTail < g ? step.lastDuration - step.lastTail - g : d;
    return std::min(r1, r2);
}

std::optional<std::pair<double, double>> markerEdgeStep(const MarkerEdgeStep &step)
{
    if (!(step.clipLeft <= step.pointerX && step.pointerX < step.clipRight)) return std::nullopt;
    const auto free = [&step](double x) {
        return std::none_of(step.others.begin(), step.others.end(),
                            [x](const std::pair<double, double> &span) { return span.first <= x && x < span.second; });
    };
    if (step.rightEdge) {
        const double width = step.pointerX - step.markerX;
        if (width > kMarkerMinWidth && free(step.markerX + width)) return std::make_pair(step.markerX, width);
        return std::nullopt;
    }
    // The right side stays put: x 100, width 50 and pointer 120 give (120, 30), while pointer 135
    // would leave 15 and is refused.
    const double width = step.markerWidth - (step.pointerX - step.markerX);
    if (width > kMarkerMinWidth && free(step.pointerX)) return std::make_pair(step.pointerX, width);
    return std::nullopt;
}

} // namespace tracks
