#pragma once
// The sound of one source during preview playback: a video clip of a track
// (made by the track's sound owner, TrackAudio) or an audio layer (made by
// the annotation layer). It plays the source's medium through the sound
// engine on the clip's timeline scaled by 1 / speed, so a start position is
// a time on that scaled timeline: position x sounds media time x x speed,
// with the pitch kept.
//
// Volume: 1 when made; a start of a muted source sets 0, and nothing but
// setVolume raises it again; setVolume(v) gives 0 for a muted source,
// v x 0.5 (32-bit) with audio-level keyframes on (isEffect), else 1.
// A reversed video clip never sounds. Destroying an item silences it at
// once (its voice is never mixed again).
//
// Main thread only; the engine decodes and plays on its own thread.

#include <QtCore/QString>

#include <memory>

class AudioItemDelegate;
class OVSource;
class SoundEngine;
class SoundVoice;

class AudioItem {
public:
    // An item for the source's own medium; null when the source has no
    // filePath.
    static std::unique_ptr<AudioItem> initWithSource(const std::shared_ptr<OVSource> &source,
                                                     SoundEngine *engine = nullptr);
    // An item made on a path (a video clip's extracted sound); null for an
    // empty path. Its caller sets `source` right after; starts play the
    // source's filePath (the path given here only while there is none).
    static std::unique_ptr<AudioItem> initWithFilePath(const QString &path, SoundEngine *engine = nullptr);

    ~AudioItem();
    AudioItem(const AudioItem &) = delete;
    AudioItem &operator=(const AudioItem &) = delete;

    std::shared_ptr<OVSource> source() const { return m_source; }
    void setSource(const std::shared_ptr<OVSource> &source) { m_source = source; }
    AudioItemDelegate *delegate() const { return m_delegate; }
    void setDelegate(AudioItemDelegate *delegate) { m_delegate = delegate; }

    // Plays from position x (s) on the speed-scaled timeline, replacing
    // any sound it played before.
    void audioPlayWithTime(double x);
    // Pauses: the sound stops and the position stays.
    void audioStop();
    // Sets the volume from the keyframed volume v and the source's switches.
    void setVolume(double v);
    float volume() const { return m_volume; }

    // Whether a start is sounding (not stopped, not reversed, not ended).
    bool isPlaying() const;
    // The position on the speed-scaled timeline (s): the start position
    // plus what the output has played of this sound since.
    double currentTime() const;

private:
    AudioItem(const QString &path, SoundEngine &engine);
    void dropVoice();

    QString m_path;
    SoundEngine &m_engine;
    std::shared_ptr<OVSource> m_source;
    AudioItemDelegate *m_delegate = nullptr;
    std::shared_ptr<SoundVoice> m_voice;
    float m_volume = 1.0f;
    double m_startTime = 0;
    double m_stoppedTime = 0;
    double m_tempo = 1;
};
