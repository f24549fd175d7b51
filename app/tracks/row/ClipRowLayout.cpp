/*
 * Computes positions in a clip row from plain times, without touching widgets. layoutClips places
 * the clips from left to right, carrying along the overlap time met so far, and placeMarker sets a
 * transition marker against the placements it returns. The remaining functions turn a row position
 * into an insertion index or a nearby marker edge. Nothing is kept between calls.
 */
#include "app/tracks/row/ClipRowLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tracks {

namespace {

constexpr double kEdgeReach = 36;

} // namespace

std::vector<ClipPlacement> layoutClips(const std::vector<ClipTimes> &clips,
                                       const std::vector<std::shared_ptr<OrbitTransition>> &transitions, double W)
{
    std::vector<ClipPlacement> placed;
    placed.reserve(clips.size());
    double L = 0;
    for (size_t i = 0; i < clips.size(); ++i) {
        const ClipTimes &clip = clips[i];
        ClipPlacement view;
        view.startTime = clip.startTime;
        // L holds the overlaps into earlier clips. With W 10, clips of 10 s starting at 0, 8 and
        // 18 and a 2 s overlap between the first two, the views start at 0, 80 and (18 - 2) x 10 =
        // 160.
        view.x = (clip.startTime - L) * W;
        if (!placed.empty()) {
            const double previousRight = placed.back().x + placed.back().width;
            if (previousRight > view.x) {
                view.x = previousRight;
                // This inverts the formula for x, so laying out again with the new start time
                // gives the same place. With L 0 and W 10, a clip at 9 s pushed to x 100 now
                // starts at 10 s.
                view.startTime = L + view.x / W;
            }
        }

        // The overlaps at this clip: first entry, the tail; second, the head.
        std::vector<const OrbitTransition *> touching;
        for (const auto &transition : transitions) {
            if (!transition || !transition->isOverlap())
                continue;
            const auto &indexs = transition->materialIndexs();
            for (qsizetype e = 0; e < indexs.size(); ++e) {
                if (indexs.at(e) != int64_t(i))
                    continue;
                touching.push_back(transition.get());
                // The overlap is counted at its second clip, after that clip's x was computed, so
                // it shifts the clips that follow.
                if (e == 1)
                    L += transition->totalDuration();
            }
        }
        double duration = clip.duration;
        if (touching.size() == 1) {
            const OrbitTransition &only = *touching.front();
            const double d = only.totalDuration();
            duration -= d;
            // An overlap at the tail shortens the view's end, so it still shows the clip from
            // second 0. One at the head hides the first d seconds.
            const bool atTail = only.materialIndexs().value(0) == int64_t(i);
            view.startingTime = atTail ? 0 : d;
        } else if (touching.size() >= 2) {
            // The transitions may come in a different order. Sorted by first clip, the pair (0, 1)
            // comes before (1, 2), so for clip 1 the front one is the head and the back one the
            // tail.
            std::stable_sort(touching.begin(), touching.end(), [](const OrbitTransition *a, const OrbitTransition *b) {
                return a->materialIndexs().value(0) < b->materialIndexs().value(0);
            });
            const double h = touching.front()->totalDuration();
            const double t = touching.back()->totalDuration();
            duration -= h + t;
            view.startingTime = h;
        }
        view.width = duration * W;
        placed.push_back(view);
    }
    return placed;
}

MarkerPlacement placeMarker(const OrbitTransition &transition, const std::vector<ClipPlacement> &clips, double W,
                            double currentX)
{
    MarkerPlacement marker;
    marker.width = transition.totalDuration() * W;
    marker.x = currentX;
    const auto &indexs = transition.materialIndexs();
    // Checked before the index is used; the marker then keeps its current x but has its new width.
    if (indexs.isEmpty() || indexs.front() < 0 || size_t(indexs.front()) >= clips.size())
        return marker;
    const ClipPlacement &clip = clips[size_t(indexs.front())];
    // A marker without overlap straddles the cut: with the clip's right edge at 100, W 10 and a
    // first part of 1 s, it starts at 90.
    if (transition.location() == OrbitTransition::Head)
        marker.x = clip.x;
    else if (transition.isOverlap())
        marker.x = clip.x + clip.width;
    else
        marker.x = clip.x + clip.width - transition.durationAtIndex(0) * W;
    return marker;
}

qsizetype insertionIndex(const std::vector<ClipTimes> &clips, double W, double X)
{
    if (clips.empty())
        return 0;
    const auto mid = [W](const ClipTimes &c) { return (c.startTime + c.duration / 2) * W; };
    // Positions at or beyond the outer middles go to the ends of the row. Between them, middles at
    // 50, 150 and 250 put a drop at 120 at index 1.
    if (X <= mid(clips.front()))
        return 0;
    if (X >= mid(clips.back()))
        return qsizetype(clips.size());
    qsizetype answer = 0;
    for (size_t k = 0; k + 1 < clips.size(); ++k) {
        if (mid(clips[k]) < X && X < mid(clips[k + 1]))
            answer = qsizetype(k) + 1;
    }
    return answer;
}

std::optional<timeline::MarkerEdge> nearestMarkerEdge(const std::vector<MarkerSpan> &markers, double px,
                                                      double widthOfSeconds)
{
    double best = std::numeric_limits<double>::infinity();
    double edge = 0;
    for (const MarkerSpan &marker : markers) {
        const double left = std::abs(marker.x - px);
        const double right = std::abs(marker.right - px);
        // The strict comparison keeps the edge found first when a later one is equally far away.
        if (left <= kEdgeReach && left < best) {
            best = left;
            edge = marker.x;
        } else if (right <= kEdgeReach && right < best) {
            best = right;
            edge = marker.right;
        }
    }
    // An edge of 0 doubles as "nothing found", and the second test prevents a division by zero.
    if (!(edge > 0) || !(widthOfSeconds > 0))
        return std::nullopt;
    return timeline::MarkerEdge{float(edge / widthOfSeconds), float(best / widthOfSeconds)};
}

std::optional<timeline::MarkerEdge> nearerEdge(std::optional<timeline::MarkerEdge> kept,
                                               std::optional<timeline::MarkerEdge> next)
{
    if (!kept)
        return next;
    // On a tie the kept answer stays, so the order of asking decides.
    if (next && next->distance < kept->distance)
        return next;
    return kept;
}

} // namespace tracks
