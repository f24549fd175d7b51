#pragma once
// The timeline's zoom as plain functions: the time scale T (0.1 to 1, from
// the time-scale slider at positions 1 to 10), the object scale O (1 to 3),
// the points per second T alone gives for a project and a visible width,
// the zoom tool's step, and the stored "UIParameter" record.
//
// Arithmetic follows the single-precision rules the stored values and the
// slider use, so a time scale read back from the settings lays out the same
// points per second it was saved with. Any thread.

#include <QtCore/QPointF>
#include <QtCore/QVariant>

#include <optional>

namespace timeline {

// Points per second at time scale 1 and the reference scale it is ten
// times of.
inline constexpr double kFullScale = 480;
inline constexpr double kStandardScale = 48;
// Points left of time 0 in the ruler box and the bar area.
inline constexpr double kTimeOrigin = 29;
inline constexpr float kMinObjectScale = 1;
inline constexpr float kMaxObjectScale = 3;
inline constexpr float kMinTimeScale = 0.1f;
inline constexpr float kMaxTimeScale = 1;

// T of the time-scale slider at position s (1 gives 1, 10 gives 0.1).
float timeScaleAtSliderPosition(double s);
// The slider position that shows T.
double sliderPositionOfTimeScale(float T);

// The points per second the time scale alone gives (before O multiplies
// it), for a project of `playDuration` seconds shown in a timeline
// `timelineWidth` points wide (29 of them in front of time 0): 480 × T when
// the whole project fits at 48 points per second, otherwise a scale that
// shows the whole project at T = 0.1 and reaches 480 at T = 1, never below
// 0.1.
double timeScaleWidth(float T, double playDuration, double timelineWidth);

// Bar height, row pitch and track item height at object scale O.
double barHeight(float O);
double rowPitch(float O);
double trackItemHeight(float O);

// The zoom tool's object-scale step for a drag from `from` to `to`: the
// distance over 300 points, negated while Alt is held.
float zoomToolStep(QPointF from, QPointF to, bool alt);
// O + step held to 1 … 3.
float steppedObjectScale(float O, float step);

// The zoom stored in "UIParameter" ({"object_scale", "time_scale"}): each
// factor on its own, only when it is a finite number (O held to 1 … 3, T to
// 0.1 … 1); a missing or unusable key gives nothing for that factor.
struct StoredZoom {
    std::optional<float> objectScale;
    std::optional<float> timeScale;
};
StoredZoom storedZoom(const QVariant &record);
QVariantMap storedZoomRecord(float O, float T);

} // namespace timeline
