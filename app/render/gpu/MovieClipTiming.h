#pragma once
// What a movie input needs to turn a time e seconds into the clip on the
// timeline into media time: the clip's trim, speed, direction and length,
// mapped by the one rule the preview, the sound and the export share.

#include "app/model/sources/ClipMediaTime.h"

struct MovieClipTiming {
    double trimLocation = 0.0;
    double speed = 1.0;
    bool reversed = false;
    double duration = 0.0;

    double mediaTime(double clipTime) const
    {
        return ClipMediaTime::mediaTime(clipTime, duration, speed, trimLocation, reversed);
    }
};
