#pragma once
// The preview's sound: every playing voice (clip and layer sound) mixed
// into one stream of interleaved 32-bit float frames (48 kHz stereo unless
// told otherwise) and pushed to one output.
//
// The output is the audio device (DeviceSoundOutput) or, chosen by the
// environment variable "QUIBLET_AUDIO_OUTPUT" ("null" or "device") or else
// the user default "audioOutput", a null output that plays at the pace of a
// clock (NullSoundOutput); a machine without an output device, or a device
// that cannot be opened, gets the null output too. Tests give the engine a
// null output with their own clock and pump it themselves.
//
// Pumping: in `OwnThread` mode the engine's thread fills the output every
// 5 ms (the output is started, used and stopped on that thread); in
// `Manual` mode whoever owns the engine calls pump(). Voices are added and
// removed from the main thread under a lock; a removed voice is never mixed
// again. Position: frames played = frames written - frames the output
// still queues, as of the last pump.

#include "app/sound/SoundOutput.h"
#include "platform/media/AudioPlaybackDecoder.h"

#include <QtCore/QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class QThread;
class SoundVoice;

class SoundEngine {
public:
    enum class Pumping { OwnThread, Manual };
    enum class OutputKind { Device, Null };
    using Format = platform::media::AudioPlaybackDecoder::Format;

    SoundEngine(std::unique_ptr<SoundOutput> output, Pumping pumping, Format format = {});
    ~SoundEngine();
    SoundEngine(const SoundEngine &) = delete;
    SoundEngine &operator=(const SoundEngine &) = delete;

    // The application's engine, on its own thread with the output the
    // settings choose; made on first use on the main thread (with the
    // application object alive), ended with the application object.
    static SoundEngine &shared();
    // The output the environment and the user defaults ask for.
    static OutputKind outputKindFromSettings();
    // A new output of that kind (the null one on the monotonic clock).
    static std::unique_ptr<SoundOutput> makeOutput(OutputKind kind);

    void addVoice(const std::shared_ptr<SoundVoice> &voice);
    void removeVoice(const std::shared_ptr<SoundVoice> &voice);
    bool hasVoice(const std::shared_ptr<SoundVoice> &voice) const;

    // Mixes as many frames as the output takes now and writes them.
    void pump();

    const Format &format() const { return m_format; }
    qint64 framesWritten() const { return m_written.load(); }
    qint64 framesPlayed() const { return m_played.load(); }

private:
    void startOutput();
    void runThread();

    Format m_format;
    std::unique_ptr<SoundOutput> m_output;
    std::unique_ptr<QThread> m_thread;
    std::atomic<qint64> m_written{0};
    std::atomic<qint64> m_played{0};
    mutable std::mutex m_voicesMutex;
    std::vector<std::shared_ptr<SoundVoice>> m_voices;
    std::mutex m_pumpMutex;
    std::vector<float> m_mix;
};
