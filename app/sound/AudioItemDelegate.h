#pragma once
// Told by an audio item about its sound's time; every method has a no-op
// default. Audio items never send it today: the play clock reads the
// item's currentTime() instead.

class AudioItem;

class AudioItemDelegate {
public:
    virtual ~AudioItemDelegate() = default;
    virtual void audioCurrentTime(AudioItem *item, double currentTime)
    {
        (void)item;
        (void)currentTime;
    }
};
