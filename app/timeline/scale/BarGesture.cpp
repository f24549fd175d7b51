/*
 * Turns pointer travel on a bar into a new frame, an audio trim location and finally the times to
 * write. steppedFrame proposes a frame, which may be snapped before finishedStep completes it;
 * releasedTimes rounds at the end. The functions keep no state, so the caller carries the frame
 * and source values from step to step.
 */
#include "app/timeline/scale/BarGesture.h"

#include "app/model/editor/GeneralModel.h"

#include <algorithm>
#include <cmath>

namespace timeline {

BarGesture trimZone(double x, double width)
{
    // Testing the left end first settles the overlap on narrow bars: at x 15 in a bar 30 wide both
    // tests hold, and the left trim is returned.
    if (x < kTrimPressZone) return BarGesture::LeftTrim;
    if (x > width - kTrimPressZone) return BarGesture::RightTrim;
    return BarGesture::None;
}

bool showsTrimCursor(double x, double width)
{
    return (x >= -kTrimHoverOutside && x < kTrimHoverInside)
           || (x > width - kTrimHoverInside && x <= width + kTrimHoverOutside);
}

QRectF steppedFrame(const QRectF &frame, double dx, BarGesture gesture)
{
    QRectF f = frame;
    switch (gesture) {
    case BarGesture::Move:
        f.moveLeft(std::max(0.0, f.x() + dx));
        break;
    case BarGesture::LeftTrim:
        // The width follows once the edge has snapped (finishedStep).
        f.moveLeft(std::max(0.0, f.x() + dx));
        break;
    case BarGesture::RightTrim:
        f.setWidth(std::max(kMinBarWidth, f.width() + dx));
        break;
    case BarGesture::None:
        break;
    }
    return f;
}

BarStep finishedStep(const QRectF &frame, const QRectF &proposed, BarGesture gesture, const BarSource &source)
{
    BarStep step{proposed, source.trimLocation};
    // A left trim keeps the right edge, down to the minimum width.
    if (gesture == BarGesture::LeftTrim)
        step.frame.setWidth(std::max(kMinBarWidth, frame.width() - (proposed.x() - frame.x())));
    // Written as a negated comparison so that a NaN duration leaves here too, before the division
    // below.
    if (!source.isAudio || !(source.duration > 0)) return step;
    // The bar's points per second.
    const float pps = float(frame.width() / source.duration);
    if (!(pps > 0)) return step;
    if (gesture == BarGesture::LeftTrim) {
        const double delta = proposed.x() - frame.x();
        const double newDuration = step.frame.width() / double(pps);
        const double limit = std::max(0.0, source.originalDuration - newDuration);
        // With x 100, width 200 and 4 s, pps is 50. Dragging the edge to x 50 asks for 1 s more,
        // but a trim location of 0.5 can only drop to 0.
        const float trim = float(std::clamp(source.trimLocation + delta / double(pps), 0.0, limit));
        step.trimLocation = trim;
        // Where the hold bites the edge stops: it moved by the trim's change.
        const double moved = (double(trim) - source.trimLocation) * double(pps);
        // In that example the trim changed by -0.5 s, so the edge moves 25 points instead of 50: x
        // 75, width 225, and the right edge stays at 300.
        if (std::abs(moved - delta) > 1e-9) {
            step.frame.moveLeft(std::max(0.0, frame.x() + moved));
            step.frame.setWidth(std::max(kMinBarWidth, frame.width() - moved));
        }
    } else if (gesture == BarGesture::RightTrim) {
        const float rest = float(source.originalDuration - source.trimLocation);
        if (proposed.width() / double(pps) > double(rest)) step.frame.setWidth(double(pps) * double(rest));
    }
    return step;
}

BarTimes releasedTimes(BarGesture gesture, double start, double duration)
{
    auto rounded = [](double time) { return double(GeneralModel::precisionTime(float(time))); };
    switch (gesture) {
    case BarGesture::Move:
        return {rounded(start), duration};
    case BarGesture::LeftTrim: {
        const double end = start + duration;
        const double newStart = rounded(start);
        // The duration is taken from the unrounded end, so that end stays put: start 1.26 with
        // duration 2 becomes start 1.3 with duration 1.96.
        return {newStart, double(float(end - newStart))};
    }
    case BarGesture::RightTrim: {
        const double end = rounded(start + duration);
        return {start, double(float(end - start))};
    }
    case BarGesture::None:
        break;
    }
    return {start, duration};
}

} // namespace timeline
