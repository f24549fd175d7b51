#pragma once
// The sound of one video track: the audio items of the clips its two view
// sets show (first and second), and which of them started last (the one
// the play clock follows on track 0). The track view owns one and drives
// it with the clips of its view sets and the playhead.
//
// A clip's sound starts once per entry into a view set: when playing, not
// hidden, the clip is a video clip that has begun (playhead - start > 0)
// and its set has no item yet; it starts at elapsed + trimLocation / speed
// on the speed-scaled timeline. The hidden flag is the track view's own
// (QWidget::isHidden, not its visibility through a hidden pane); while it
// is set nothing sounds.
//
// Main thread only.

#include <memory>

class AudioItem;
class AudioItemDelegate;
class OVSource;
class SoundEngine;

class TrackAudio {
public:
    enum class Slot { First, Second };

    explicit TrackAudio(SoundEngine *engine = nullptr);
    ~TrackAudio();
    TrackAudio(const TrackAudio &) = delete;
    TrackAudio &operator=(const TrackAudio &) = delete;

    // Hiding drops every item at once.
    void setHidden(bool hidden);
    bool isHidden() const { return m_hidden; }
    bool isPlay() const { return m_isPlay; }
    // Set on every item made from now on.
    void setDelegate(AudioItemDelegate *delegate) { m_delegate = delegate; }

    // Starts playing with the clips the two sets show: nothing while
    // hidden; otherwise drops both items and starts the sound of each
    // clip that has begun.
    void play(const std::shared_ptr<OVSource> &first, const std::shared_ptr<OVSource> &second, double currentTime);
    // Stops playing: every item stops and is dropped.
    void stop();
    // The per-update step: makes and starts the item of each set whose
    // clip has begun and has none yet (only while playing, not hidden).
    void addVideoAudioSource(const std::shared_ptr<OVSource> &first, const std::shared_ptr<OVSource> &second,
                             double currentTime);

    // A set was freed: its item is dropped (silent at once).
    void dropItem(Slot slot);
    // The playhead left the current clip: every item is dropped.
    void dropAll();
    // A picture clip was loaded: no item counts as the current one.
    void clearCurrentAudioItem() { m_current = nullptr; }

    AudioItem *audioItem(Slot slot) const;
    AudioItem *currentAudioItem() const { return m_current; }

private:
    void addSource(Slot slot, const std::shared_ptr<OVSource> &clip, double currentTime);
    std::unique_ptr<AudioItem> &item(Slot slot);

    SoundEngine *m_engine;
    AudioItemDelegate *m_delegate = nullptr;
    std::unique_ptr<AudioItem> m_first;
    std::unique_ptr<AudioItem> m_second;
    AudioItem *m_current = nullptr;
    bool m_hidden = false;
    bool m_isPlay = false;
};
