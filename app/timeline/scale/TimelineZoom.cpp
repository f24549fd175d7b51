/*
 * Converts between slider positions, scales and sizes, and reads and writes the stored zoom. The
 * main calculation, timeScaleWidth, picks one of several curves by comparing the project's length
 * with the visible width. Intermediate values are narrowed to float on purpose, and those
 * roundings can decide which curve applies at a border. Stored values are checked and clamped on
 * reading, while writing takes them as given.
 */
#include "app/timeline/scale/TimelineZoom.h"

#include <algorithm>
#include <cmath>

namespace timeline {

namespace {

const QString kObjectScaleKey = QStringLiteral("object_scale");
const QString kTimeScaleKey = QStringLiteral("time_scale");

std::optional<float> finiteFloat(const QVariant &value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number)) return std::nullopt;
    const float narrowed = float(number);
    // A finite double can still be too large for a float: 1e39 turns into infinity when narrowed,
    // hence the second check.
    if (!std::isfinite(narrowed)) return std::nullopt;
    return narrowed;
}

} // namespace

float timeScaleAtSliderPosition(double s)
{
    return float(1.0 + (-0.1) * (s - 1.0));
}

double sliderPositionOfTimeScale(float T)
{
    // Inverse of timeScaleAtSliderPosition: 0.5 gives (1.1 - 0.5) / 0.1 = 6, and position 6 gives
    // 0.5 again.
    return (1.1 - double(T)) / 0.1;
}

double timeScaleWidth(float T, double playDuration, double timelineWidth)
{
    const float w = float(timelineWidth - kTimeOrigin);
    const float fit = float(double(w) / playDuration);
    double width = 0;
    // A project of zero length divides by zero: a positive width gives infinity, a zero width
    // gives NaN. Both end in this branch, NaN only through the explicit test.
    if (std::isnan(fit) || fit >= kStandardScale) {
        width = kFullScale * double(T);
    } else {
        const float q = float(double(float(playDuration * kFullScale)) / double(w));
        // The two curves meet at T = 0.5. For 100 s in 1029 points, w is 1000, fit 10 and q 48: T
        // = 0.1 gives 10 points per second, which shows the whole project, T = 0.5 gives 50, T =
        // 0.75 gives 480 - 0.5 × 430 = 265, and T = 1 gives 480.
        if (q > 10 && T > 0.5f)
            width = kFullScale - 2 * (1 - double(T)) * (kFullScale - 5 * double(fit));
        else if (q > 10)
            width = 10 * double(fit) * double(T);
        else
            width = kFullScale - (1 - double(T)) * (kFullScale - double(w) / playDuration) / 0.9;
        width = std::max(width, 0.1);
    }
    return width;
}

double barHeight(float O) { return 24 * double(O); }
double rowPitch(float O) { return barHeight(O) + 5; }
double trackItemHeight(float O) { return 30 + 30 * double(O); }

float zoomToolStep(QPointF from, QPointF to, bool alt)
{
    const double dx = to.x() - from.x();
    const double dy = to.y() - from.y();
    // Only the length of the drag counts, not its direction: 30 across and 40 down is 50 points, a
    // step of about 0.167.
    const float step = std::sqrt(float(dx * dx + dy * dy)) / 300.0f;
    return alt ? -step : step;
}

float steppedObjectScale(float O, float step)
{
    return std::min(kMaxObjectScale, std::max(kMinObjectScale, O + step));
}

StoredZoom storedZoom(const QVariant &record)
{
    StoredZoom zoom;
    if (record.typeId() != QMetaType::QVariantMap) return zoom;
    const QVariantMap map = record.toMap();
    // Each factor is read separately, so a bad object scale does not discard a good time scale. A
    // number out of range is clamped, not dropped: 5 becomes 3.
    if (const std::optional<float> O = finiteFloat(map.value(kObjectScaleKey)))
        zoom.objectScale = std::clamp(*O, kMinObjectScale, kMaxObjectScale);
    if (const std::optional<float> T = finiteFloat(map.value(kTimeScaleKey)))
        zoom.timeScale = std::clamp(*T, kMinTimeScale, kMaxTimeScale);
    return zoom;
}

QVariantMap storedZoomRecord(float O, float T)
{
    return {{kObjectScaleKey, O}, {kTimeScaleKey, T}};
}

} // namespace timeline
