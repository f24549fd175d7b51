#pragma once
// Which sound the export's audio pass mixes, and where: the preview's sound
// of the export range (the sound the preview plays is the sound the movie
// gets).
//
// For a source window [s, s + d] and the export range [S0, S0 + L0]: the
// shared part starts at m = max(s, S0) and lasts min(s + d, S0 + L0) - m,
// cut to the project's play duration (`totalTime`) - m; it lies at
// o = m - S0 in the movie and starts in the medium where the preview starts
// it at m (`ClipMediaTime::soundStartTimeOf` x speed: trimLocation +
// (m - s) x speed).
//   Clips of every track given (a hidden track gives none): s =
//   `transtionStartTime`; video clips only, neither muted nor reversed,
//   sharing at least 0.1 s; at the clip's speed with the pitch kept; gain 1.
//   Sound layers (type 3 annotations): s = `startTime`; not muted, sharing
//   more than 0.1 s; rate 1; with `isEffect` the preview's gain, 0.5 x the
//   keyed volume (keys from `keyFrameStartTime()`, the stored volume
//   without keys) sampled every 0.01 s of the segment from the source's own
//   time, else 1.
// Main thread (reads the model).

#include "platform/media/AudioMix.h"

#include <memory>
#include <optional>
#include <vector>

class OVSource;

namespace ExportAudioSegments {

struct Range {
    double start = 0;     // S0, seconds
    double length = 0;    // L0
    double totalTime = 0; // the play duration at the export's start
};

struct Shared {
    double begin = 0;  // m
    double length = 0; // the length, cut to the play duration
    double output = 0; // o
};

// The part of [s, s + d] the range shares; none when it is empty.
std::optional<Shared> sharedPart(double s, double d, const Range &range);

std::vector<platform::media::AudioMixSegment> select(const std::vector<std::vector<std::shared_ptr<OVSource>>> &tracks,
                                                     const std::vector<std::shared_ptr<OVSource>> &annotations,
                                                     const Range &range);

} // namespace ExportAudioSegments
