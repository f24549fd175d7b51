/*
 * Wraps elapsed time into one loop.
 */
#include "app/annotations/text/GifFrame.h"

#include <cmath>

namespace annotations {

double gifFraction(double elapsed, double gifDuration)
{
    if (!(gifDuration > 0) || !std::isfinite(gifDuration) || !(elapsed > 0) || !std::isfinite(elapsed))
        return 0;
    const double within = std::fmod(elapsed, gifDuration);
    // Four seconds of a two-second loop leave 0, which becomes 1.
    return within > 0 ? within / gifDuration : 1.0;
}

} // namespace annotations
