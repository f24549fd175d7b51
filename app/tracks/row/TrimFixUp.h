#pragma once
// What a trim of one clip does to the transitions around it and to the
// clips after it, as a plain rule over the track's transitions:
// - the between-transition at the edge being trimmed goes; the one at the
//   other edge is that clip's head (or tail) transition;
// - with a head and a tail transition, a head part longer than the clip is
//   cut to the clip and the tail transition goes; otherwise the tail's part
//   shrinks so both fit;
// - a lone head or tail transition's part on the clip is held to the clip;
// - a tail that now ends after the next clip's start pushes every later clip
//   later by the overlap.

#include <QtCore/QList>

#include <cstdint>
#include <optional>
#include <vector>

namespace tracks {

struct TransitionShape {
    QList<int64_t> indexs; // the clips it joins or sits on
    int location = 0;     // 1 head, 2 tail, 3 between
    QList<double> durations;
    bool overlap = false; // a between-transition whose clips overlap
};

struct TrimFixUp {
    std::vector<size_t> removed; // positions in the transition list
    struct Part {
        size_t transition;
        qsizetype part;
        double duration;
    };
    std::vector<Part> parts; // parts set to a new duration
    double pushLater = 0;    // seconds every later clip moves
};

// `clip` is the trimmed clip's position, `leftEdge` whether its start was
// trimmed, `duration` its new duration, `end` its new end, `nextStart` the
// next clip's start when there is one.
TrimFixUp trimFixUp(const std::vector<TransitionShape> &transitions, int64_t clip, bool leftEdge, double duration,
                    double end, std::optional<double> nextStart);

} // namespace tracks
