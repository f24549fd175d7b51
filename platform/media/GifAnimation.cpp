/*
 * Adds up the frame delays in seconds; no frames give 0.
 */
#include "platform/media/GifAnimation.h"

#include <numeric>

namespace platform::media {

double GifAnimation::totalDuration() const
{
    return std::accumulate(delays.begin(), delays.end(), 0.0);
}

} // namespace platform::media
