/*
 * Turns a playhead time into a place in the clip's medium. The forms ending in Of read times, trim
 * and speed from a source, then hand them to the plain arithmetic forms.
 */
#include "app/model/sources/ClipMediaTime.h"

#include "app/model/sources/OVSource.h"
#include "app/model/sources/OVVideoSource.h"

#include <algorithm>
#include <cmath>

double ClipMediaTime::usableSpeed(double speed)
{
    return std::isfinite(speed) && speed > 0.0 ? speed : 1.0;
}

double ClipMediaTime::speedOf(const OVSource &source)
{
    const auto *video = qobject_cast<const OVVideoSource *>(&source);
    return video ? usableSpeed(video->speed()) : 1.0;
}

double ClipMediaTime::mediaTime(double elapsed, double duration, double speed, double trimLocation, bool reversed)
{
    // Reversal comes before the clamp and the trim: 3 s into a reversed 10 s clip at speed 2,
    // trimmed by 1, gives 7 x 2 + 1 = 15.
    double e = reversed ? duration - elapsed : elapsed;
    e = std::max(0.0, e);
    return e * double(float(usableSpeed(speed))) + trimLocation;
}

double ClipMediaTime::mediaTimeOf(const OVSource &source, double time)
{
    const auto *video = qobject_cast<const OVVideoSource *>(&source);
    return mediaTime(time - source.keyFrameStartTime(), source.duration(), speedOf(source), source.trimLocation(),
                     video && video->isRewind());
}

double ClipMediaTime::soundStartTime(double elapsed, double trimLocation, double speed)
{
    return elapsed + trimLocation / usableSpeed(speed);
}

double ClipMediaTime::soundStartTimeOf(const OVSource &source, double time)
{
    return soundStartTime(time - source.keyFrameStartTime(), source.trimLocation(), speedOf(source));
}

qsizetype ClipMediaTime::shownFrameIndex(std::span<const double> pts, double m)
{
    if (pts.empty()) return -1;
    // The search finds the first time beyond m: for 0, 0.5, 1 and m = 0.5 that is index 2, so
    // frame 1 is shown.
    const auto after = std::upper_bound(pts.begin(), pts.end(), m);
    return after == pts.begin() ? 0 : qsizetype(after - pts.begin()) - 1;
}
