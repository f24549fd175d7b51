#pragma once

// What the ruler asks of the timeline: move the playhead to a clicked time.
class RulerViewDelegate {
public:
    virtual ~RulerViewDelegate() = default;
    virtual void moveToTime(double seconds) = 0;
};
