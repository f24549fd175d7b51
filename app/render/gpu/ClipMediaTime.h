#pragma once
// The media time of a clip's frame at a time e seconds into the clip on the
// timeline: trimLocation + e x speed, or for a reversed clip
// trimLocation + (duration - e) x speed, duration being the clip's length
// on the timeline.

struct ClipMediaTime {
    double trimLocation = 0.0;
    double speed = 1.0;
    bool reversed = false;
    double duration = 0.0;

    double mediaTime(double clipTime) const
    {
        return trimLocation + (reversed ? duration - clipTime : clipTime) * speed;
    }
};
