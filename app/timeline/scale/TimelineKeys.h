#pragma once
// What the timeline's own shortcuts (Ctrl held) do, as plain functions:
// Ctrl+; toggles the time scale, Ctrl+←/→ step the playhead, Ctrl+K/J
// find the next or previous keyframe of the current source.

#include <optional>

class OVSourceParameter;

namespace timeline {

// Below 0.35 (the 32-bit scale widened) the scale becomes 1.0, else 0.1.
float toggledTimeScale(float timeScale);
// The time-scale slider's position for a scale: 10 - 10 T + 1.
double timeScaleSliderPositionOf(float timeScale);

// The playhead after Ctrl+→ (`forward`) or Ctrl+←: a step of 0.1 s, or 1 s
// with Shift, kept within 0 … playDuration; with Alt straight to the end
// (playDuration) or to 0.
double steppedPlayheadTime(double now, double playDuration, bool forward, bool shift, bool alt);

// The time of the nearest keyframe after (`forward`) or before `relative`
// (seconds from the keyframe start), over the anchor, position, scale,
// rotation and opacity lists, or the volume list alone for a sound; keys
// within 0.001 s of `relative` are skipped, and on equal times the earlier
// list wins. None without one.
std::optional<double> keyFrameJumpTime(const OVSourceParameter &parameter, bool isAudio, double relative,
                                       bool forward);

} // namespace timeline
