#pragma once
// A layer bar's keyboard trims as plain functions on its times (seconds):
// to the blade mark (Ctrl+[ / Ctrl+]) and to the playhead (Ctrl+Alt+[ /
// Ctrl+Alt+]). A sound keeps its media offset: a left-edge trim moves its
// trim location by the same time, held to [0, originalDuration - duration]
// (the edge stops where the hold bites), and a right edge ends at the
// latest where the sound ends (originalDuration - trim location).

#include <optional>

namespace timeline {

struct LayerTimes {
    double start = 0;
    double duration = 0;
    double trimLocation = 0;
};
struct LayerMedia {
    bool isAudio = false;
    double originalDuration = 0;
};

// The layer trimmed at a mark `t` seconds into it: the start (`head`) or
// the end moves to the mark. The caller has checked that t lies inside.
LayerTimes trimmedAtMark(const LayerTimes &layer, const LayerMedia &media, double t, bool head);
// The layer trimmed to the playhead `now`: the start (`head`) or the end
// moves there; none when less than 0.1 s would remain.
std::optional<LayerTimes> trimmedToPlayhead(const LayerTimes &layer, const LayerMedia &media, double now, bool head);

} // namespace timeline
