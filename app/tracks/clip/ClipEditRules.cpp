/*
 * Turns the numbers of one pointer step into a clip's new place, length or cut mark, keeping no
 * state between calls. Both trims take the same path: pointer points become seconds, Shift may
 * pull the edge onto a target, and the media limit comes last so that a snap cannot exceed it. The
 * edge that is not dragged stays put.
 */
#include "app/tracks/clip/ClipEditRules.h"

#include "app/model/sources/OVSource.h"

#include <algorithm>
#include <cmath>

namespace tracks {

namespace {

// Distances in points, except kShortestClip and kCutMargin, which are seconds.
constexpr double kSnapReach = 36;
constexpr double kPassTolerance = 2;
constexpr double kTrimSnapReach = 40;
constexpr double kShortestClip = 0.2;
constexpr double kNarrowestView = 40;
constexpr double kCutMargin = 0.1;

} // namespace

std::optional<double> snappedMoveX(double x, double width, double previousX, const std::vector<SnapTarget> &targets)
{
    const bool right = x > previousX;
    const double r = x + width;
    std::optional<double> best;
    double bestDistance = 0;
    for (const SnapTarget &target : targets) {
        const double a = double(target.start);
        const double e = double(float(target.start + target.length));
        struct Case {
            double distance;
            double snapped;
            double edge;   // the moved edge
            double onto;   // the target edge
        };
        const Case cases[] = {
            {std::abs(a - x), a, x, a},
            {std::abs(e - r), e - width, r, e},
            {std::abs(r - a), a - width, r, a},
            {std::abs(x - e), e, x, e},
        };
        // The first case within reach settles the target even when it is refused, hence the break
        // outside the check. Example: x 100, width 50 and a target at 160 leave the starts 60
        // apart, but the right edge (150) is 10 away, so x becomes 110.
        for (const Case &c : cases) {
            if (!(c.distance < kSnapReach)) continue;
            const bool allowed = right ? c.edge <= c.onto + kPassTolerance : c.edge >= c.onto - kPassTolerance;
            if (allowed && (!best || c.distance < bestDistance)) {
                best = c.snapped;
                bestDistance = c.distance;
            }
            break;
        }
    }
    return best;
}

double clampToFreeInterval(double x, double width, double lower, std::optional<double> upper)
{
    double result = std::max(x, lower);
    // In a gap narrower than the clip `lower` wins: with lower 100, upper 130 and width 50 the
    // result is 100, not 80.
    if (upper) result = std::min(result, std::max(lower, *upper - width));
    return result;
}

ClipTiming headTrimStep(const HeadTrimInput &in)
{
    const ClipTiming &clip = in.clip;
    const double D = clip.duration;
    const double end = clip.startTime + D;
    double s = double(float(in.dx / in.W + clip.startTime));

    if (in.shift) {
        const double reach = kTrimSnapReach / in.W;
        const double p = in.playhead;
        const double e = in.previousEnd.value_or(0);
        const bool toPlayhead = e <= p && p <= s && s - p <= reach;
        const bool toPrevious = in.previousEnd && e < s && s - e <= reach;
        if (toPlayhead || toPrevious) {
            const double t = toPlayhead ? p : e;
            const double sx = s * in.W;
            const double tx = t * in.W;
            // A rightward step ending more than 1 point past the target frees a held edge. At W
            // 100 with the edge held at 2 s, a 3 point step reaches 203 against 200 and lets go.
            const bool letGo = (s >= clip.startTime && sx > tx + 1) || (s < clip.startTime && sx < tx - 1);
            if (!letGo) s = t;
        }
    }
    if (in.minStart && *in.minStart > s) s = *in.minStart;

    ClipTiming out = clip;
    out.duration = std::max(end - s, kShortestClip);
    out.startTime = end - out.duration;
    if (in.media.isVideo) {
        const double speed = in.media.speed > 0 ? in.media.speed : 1;
        // Media used grows with speed: 4 s lengthened to 5 s at speed 2 from trim 1 gives 1 - 2 =
        // -1. That is before the media start, so the length becomes 4 + 1 / 2 = 4.5 s.
        const double trim = clip.trimLocation + (D - out.duration) * speed;
        if (trim > 0) {
            out.trimLocation = trim;
        } else {
            // Held at the media start: what is missing moves the start right.
            out.duration = D + clip.trimLocation / speed;
            out.startTime = end - out.duration;
            out.trimLocation = 0;
        }
    }
    return out;
}

TailTrimResult tailTrimStep(const TailTrimInput &in)
{
    const ClipTiming &clip = in.clip;
    const double w = std::max(in.dx + in.viewWidth, kNarrowestView);
    // The narrowest width limits the time too: a 100 point view of 2 s at W 50 dragged by -80
    // stops at 40 points, or 0.8 s.
    double n = double(float((w - in.viewWidth) / in.W + clip.duration));

    if (in.shift) {
        const double reach = kTrimSnapReach / in.W;
        const double newEnd = clip.startTime + n;
        const double b = in.nextStart.value_or(clip.startTime + n);
        const double p = in.playhead;
        std::optional<double> target;
        if (newEnd <= p && p <= b && std::abs(p - newEnd) < reach)
            target = p;
        else if (in.nextStart && newEnd <= b && b - newEnd <= reach)
            target = b;
        if (target) {
            const double ex = newEnd * in.W;
            const double tx = *target * in.W;
            const double currentEnd = clip.startTime + clip.duration;
            const bool letGo = (newEnd <= currentEnd && ex < tx - 1) || (newEnd > currentEnd && ex > tx + 1);
            if (!letGo) n = *target - clip.startTime;
        }
    }
    // A media length that is not known (0) sets no end.
    if (in.media.isVideo && in.media.speed > 0 && in.media.originalDuration > 0) {
        const double mediaLeft = (in.media.originalDuration - clip.trimLocation) / in.media.speed;
        n = std::min(n, mediaLeft);
    }
    TailTrimResult out;
    out.duration = n;
    // The width follows the final length, after snap and media limit, not the raw pointer.
    out.viewWidth = in.viewWidth + (n - clip.duration) * in.W;
    return out;
}

double bladeMarkX(double pointerX, double clipX, double clipRight, double W)
{
    // std::clamp needs ordered bounds, so a right edge left of clipX is raised to it.
    const double x = std::clamp(pointerX, clipX, std::max(clipX, clipRight));
    if (!(W > 0)) return x;
    return double(OVSource::precisionTime(float(x / W))) * W;
}

bool isCutAllowed(double t, double duration)
{
    // Both ends are excluded, so a clip of 0.2 s or less cannot be cut.
    return t > kCutMargin && t < duration - kCutMargin;
}

} // namespace tracks
