#pragma once
// The audio export service, two uses:
//
// - `combineWithVideoPath`: writes the sound of a video clip into its own
//   AAC movie file in the background (made with the plain constructor for
//   each extraction and let go after the call).
//
// - The export's audio pass: made on the rendered silent movie, given the
//   sound segments (`addAudioTrackWithFile`), then `exportVideo` mixes them
//   (platform/media's AudioMix: 48 kHz stereo, summed and clamped, each
//   segment at its output frame with its gain) and muxes the mix as AAC
//   with the movie's video packets copied into a QuickTime file at the
//   output path, on the media thread pool. The progress handler gets the
//   share written every 0.01 s on the main thread while it runs; the
//   completion handler gets (true) or (false, error) on the main thread
//   when it ends. `cancelExport` (or letting the manager go) stops the work
//   within one packet, removes the output and calls nothing more. A source
//   that adds nothing (missing, unreadable, no sound) is logged once; when
//   no source has sound nothing is written and the completion gets (true)
//   with `wroteSound()` false.
//
// Main thread, except where noted.

#include "platform/foundation/Error.h"
#include "platform/media/AudioMix.h"

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <vector>

class QTimer;

class AudioExportManager {
public:
    using ProgressHandler = std::function<void(double progress)>;
    using CompleteHandler = std::function<void(bool success, const platform::Error &error)>;

    AudioExportManager();
    // The audio pass of the silent movie at `videoPath`.
    explicit AudioExportManager(const QString &videoPath);
    ~AudioExportManager();
    AudioExportManager(const AudioExportManager &) = delete;
    AudioExportManager &operator=(const AudioExportManager &) = delete;

    // Starts exporting the whole first audio track of `videoPath` to
    // `exportPath` (whose folder must exist) and returns at once. The file
    // appears at `exportPath` complete, some time later, or never: a clip
    // without sound, a missing or unreadable file, or a failure writes
    // nothing, and nothing is reported. While an export to `exportPath`
    // runs, a further call for that path starts no second one.
    //
    // `completion`, when given, runs once the export to `exportPath` is over
    // (whether a file was written or not), on a background thread.
    void combineWithVideoPath(const QString &videoPath, const QString &exportPath,
                              std::function<void()> completion = {});

    // Whether an export to `exportPath` is running (any thread).
    static bool isExporting(const QString &exportPath);

    // ---- The audio pass
    const QString &videoPath() const { return m_videoPath; }
    void addAudioTrackWithFile(platform::media::AudioMixSegment segment);
    const std::vector<platform::media::AudioMixSegment> &segments() const { return m_segments; }
    void setProgressHanlder(ProgressHandler handler) { m_progressHanlder = std::move(handler); }
    void setCompleteHanlder(CompleteHandler handler) { m_completeHanlder = std::move(handler); }
    // Mixes `duration` seconds of sound and writes the movie with it to
    // `outputPath`; returns at once.
    void exportVideo(const QString &outputPath, double duration);
    void cancelExport();
    // After a successful completion: whether the output was written.
    bool wroteSound() const { return m_wroteSound; }

private:
    struct Run;

    void tick();
    void finished(bool success, const platform::Error &error, bool wroteSound);

    QString m_videoPath;
    std::vector<platform::media::AudioMixSegment> m_segments;
    ProgressHandler m_progressHanlder;
    CompleteHandler m_completeHanlder;
    std::shared_ptr<Run> m_run;
    std::unique_ptr<QTimer> m_timer;
    bool m_wroteSound = false;
};
