/*
 * Works out, without changing its input, what a trimmed clip's transitions and later clips need.
 * One pass finds the clip's head and tail transitions and drops the one at the trimmed edge; the
 * lengths are then fitted to the new duration. The caller applies the result, whose positions
 * refer to the list as passed in.
 */
#include "app/tracks/row/TrimFixUp.h"

namespace tracks {

namespace {

constexpr int kHead = 1;
constexpr int kTail = 2;
constexpr int kBetween = 3;

// The part of a transition that lies on the clip it is the head of.
qsizetype headPart(const TransitionShape &shape)
{
    // Without overlap, durations[1] is the share on the later clip; otherwise the first entry
    // counts.
    return shape.location == kBetween && !shape.overlap ? 1 : 0;
}

double partDuration(const TransitionShape &shape, qsizetype part)
{
    // A missing part falls back to the first duration, and an empty list counts as 0.
    return part < shape.durations.size() ? shape.durations[part] : (shape.durations.isEmpty() ? 0 : shape.durations.first());
}

} // namespace

TrimFixUp trimFixUp(const std::vector<TransitionShape> &transitions, int64_t clip, bool leftEdge, double duration,
                    double end, std::optional<double> nextStart)
{
    TrimFixUp result;
    std::optional<size_t> head, tail;
    for (size_t t = 0; t < transitions.size(); ++t) {
        const TransitionShape &shape = transitions[t];
        for (qsizetype entry = 0; entry < shape.indexs.size(); ++entry) {
            if (shape.indexs[entry] != clip) continue;
            if (shape.location == kHead) {
                head = t;
            } else if (shape.location == kTail) {
                tail = t;
            } else if (shape.location == kBetween && entry == 1) {
                // It joins the previous clip to this one.
                if (leftEdge) result.removed.push_back(t);
                else head = t;
            } else if (shape.location == kBetween) {
                // It joins this clip to the next one.
                if (leftEdge) tail = t;
                else result.removed.push_back(t);
            }
        }
    }
    if (head && tail) {
        const qsizetype part = headPart(transitions[*head]);
        const double a = partDuration(transitions[*head], part);
        // With duration 2, a head of 3 is cut to 2 and the tail goes; a head of 1.5 and a tail of
        // 1 leave the tail 0.5. This push can leave removed out of ascending order.
        if (a > duration) {
            result.parts.push_back({*head, part, duration});
            result.removed.push_back(*tail);
        } else if (duration < partDuration(transitions[*tail], 0) + a) {
            result.parts.push_back({*tail, 0, duration - a});
        }
    } else if (head) {
        const qsizetype part = headPart(transitions[*head]);
        if (partDuration(transitions[*head], part) > duration) result.parts.push_back({*head, part, duration});
    } else if (tail) {
        if (partDuration(transitions[*tail], 0) > duration) result.parts.push_back({*tail, 0, duration});
    }
    // An end of 12 against a next start of 10 gives 2.
    if (!leftEdge && nextStart && *nextStart < end) result.pushLater = end - *nextStart;
    return result;
}

} // namespace tracks
