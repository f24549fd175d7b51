#pragma once
// Where a Shift-drag of the playhead snaps: the time under the pointer moves
// onto the nearest layer edge, keyframe of an expanded layer or transition
// marker edge within 36 points.
//
// Candidates, measured from the pointer's time T0, in this order (on equal
// distance the earlier one stays): each source's start, else its end
// (stored order; an edge exactly at T0 does not count), then, for a source
// whose keyframes are shown and whose span holds T0, its keyframes at
// keyFrameStartTime() + the key's time; then the nearest marker edge of the
// video tracks. Any thread; the sources are only read.

#include <QtCore/QVariantList>

#include <memory>
#include <optional>
#include <vector>

class OVSource;

namespace timeline {

inline constexpr double kSnapReach = 36;

// The transition-marker edge nearest the pointer: its time and its distance
// from the pointer, in seconds.
struct MarkerEdge {
    float time = 0;
    float distance = 0;
};

// The snapped time, or T0 itself when nothing lies within reach; not yet
// rounded to tenths.
float snappedPlayheadTime(float T0, double scaleWidth, const std::vector<std::shared_ptr<OVSource>> &sources,
                          std::optional<MarkerEdge> marker);

// The keyframe lists a source's snap uses: the sound level for a sound, the
// five transform and opacity lists otherwise.
std::vector<QVariantList> snapKeyFrameLists(const OVSource &source);

} // namespace timeline
