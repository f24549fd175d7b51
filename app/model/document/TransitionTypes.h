#pragma once
// What a transition type means for the tracks: the blends that overlap
// two clips, the filters that play over one, and where a type may stand.
// Plain questions of the stored type number; any thread.

#include <cstdint>

class TransitionTypes {
public:
    TransitionTypes() = delete;

    // The types that overlap two clips: 3, 4, 5, 6 and 11.
    static constexpr bool isBlendTransition(int32_t type)
    {
        return type == 3 || type == 4 || type == 5 || type == 6 || type == 11;
    }
    // The cross-fade (3).
    static constexpr bool isCrossTransition(int32_t type) { return type == 3; }
    // The types that play over one clip: 1, 2, 7, 8, 9 and 10.
    static constexpr bool isFilterTransition(int32_t type)
    {
        return type == 1 || type == 2 || type == 7 || type == 8 || type == 9 || type == 10;
    }
    // The spotlight (10), which only a track's last clip may end with.
    static constexpr bool isOnlyLastTransition(int32_t type) { return type == 10; }
    // Whether the type may stand at a clip's start: all but 4 and 10.
    static constexpr bool enableOnlyHeadTransition(int32_t type) { return type != 4 && type != 10; }
};
