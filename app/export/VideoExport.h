#pragma once
// The export frame renderer: turns a project's tracks into a silent H.264
// movie in a QuickTime file. It is the movie writer's delegate (VideoManager):
// for each time the writer asks for it composes one frame of the project's
// size (truncated to whole pixels), bottom first: the project's background
// colour, then every track in index order (ExportTrack: the preview's
// track walk, clip placement and transition rules), then the annotation
// pass (ExportAnnotations, the layer's rules); the writer scales it to the
// export size and encodes it.
//
// A frame whose clip frames are not all decoded yet is refused (the writer
// asks again 0.01 s later), without the annotation pass. Every request
// posts "exportProgress" (object: a double, 0 to 0.98) on the main queue.
//
// The movie is written under a hidden temporary name beside the destination
// and renamed onto it only when complete. After the writer's success the
// decoders and views are let go; at the next main-queue turn the audio pass
// starts: the sound of the range (`ExportAudioSegments`: the clips' and the
// sound layers' sound as the preview plays it) is mixed and muxed with the
// silent movie's video packets by `AudioExportManager` into a second hidden
// temporary, which is renamed onto the destination ("exportProgress"
// 0.98 + 0.02 x its share every 0.01 s meanwhile); a range without sound
// moves the silent movie into place. Then "exportProgress" 1 is posted, and
// at the turn after that the completion gets (true). A failure (the
// writer's, a clip that cannot be read, a refused request, the mix, the
// encoding or the mux, a failed move) calls the completion with
// (false, error) and leaves nothing new at the destination. `cancelExport`
// stops everything within a packet, removes both temporaries and drops
// every scheduled step: no completion, nothing new at the destination.
//
// Clips, annotations, tracks (a hidden track's list stays empty) and the
// play duration are taken at the start; keyframes are read at each frame.
// The project's size and background colour are taken at creation.
//
// Main thread only.

#include "app/export/ExportDestination.h"
#include "app/export/ExportRequest.h"
#include "app/render/VideoManagerDelegate.h"
#include "platform/foundation/Error.h"

#include <QtCore/QObject>
#include <QtCore/QSize>
#include <QtCore/QSizeF>
#include <QtGui/QColor>

#include <functional>
#include <memory>
#include <vector>

class AudioExportManager;
class ExportAnnotations;
class ExportTrack;
class OVSource;
class SourceFrameFilter;
class VideoDataManager;
class VideoManager;

class VideoExport : public QObject, public VideoManagerDelegate {
    Q_OBJECT
public:
    static constexpr const char *kExportProgress = "exportProgress";

    using CompleteHandler = std::function<void(bool success, const platform::Error &error)>;
    // Sees every frame handed to the writer, annotations drawn.
    using FrameObserver = std::function<void(const QImage &frame, double time)>;

    explicit VideoExport(std::shared_ptr<VideoDataManager> videoData, QObject *parent = nullptr);
    ~VideoExport() override;

    void setCompleteHandler(CompleteHandler handler) { m_completeHandler = std::move(handler); }
    void setFrameObserver(FrameObserver observer) { m_frameObserver = std::move(observer); }
    // The filter the clips' frames go through (their looks); the GPU look
    // pipeline unless set before the start.
    void setFrameFilter(std::shared_ptr<SourceFrameFilter> filter) { m_filter = std::move(filter); }
    // How long one frame may stay unanswered before the export fails.
    void setFrameTimeBudget(int milliseconds) { m_frameTimeBudgetMs = milliseconds; }

    // Starts the export of frames `begin` <= n < `end` (frame numbers) at
    // `fps` and `size` to `path` + ".mp4" (format 0) or ".mov" (format 1);
    // returns at once. A refused request reports (false, error) at the next
    // main-queue turn.
    void exportVideoWithStartTime(double begin, double end, qint32 format, QSizeF size, double fps,
                                  const QString &path);
    void cancelExport();

    // The last frame-pass progress.
    double progress() const { return m_progress; }
    // The movie's path (with its extension); empty before a start with a
    // known format.
    const QString &exportFilePath() const { return m_exportFilePath; }
    // The project's play duration taken at the start.
    double totalTime() const { return m_totalTime; }
    // The project's annotations in layer order, taken at the start.
    const std::vector<std::shared_ptr<OVSource>> &allAnnotation() const { return m_allAnnotation; }
    // The annotation pass of the running export; null before the start.
    const ExportAnnotations *annotationPass() const { return m_annotations.get(); }

    void videoManagerRequestImageForTime(VideoManager *manager, double time, ImageCompletion complention) override;
    void videoDidExportSuccess(VideoManager *manager) override;
    void videoDidExportFaile(VideoManager *manager, const platform::Error &error) override;

private:
    enum class State { Idle, Rendering, Finishing, Done };

    // Lets the writer, the decoders and the views go.
    void releaseRendering();
    // The audio pass; then progress 1 and, a turn later, the completion.
    void startAudioPass();
    void audioPassEnded(bool success, const platform::Error &error);
    // Moves `movie` onto the destination, posts 1, completes a turn later.
    void complete(ExportDestination &movie);
    void finish(bool success, const platform::Error &error);
    void fail(const platform::Error &error);
    // Runs `step` at the next main-queue turn unless the export ended or
    // was cancelled meanwhile.
    void nextTurn(std::function<void()> step);
    void postProgress(double value);

    std::shared_ptr<VideoDataManager> m_videoData;
    QSize m_canvas;
    QColor m_backgroundColor;
    ExportRequest m_request;
    QString m_exportFilePath;
    double m_totalTime = 0;
    double m_progress = 0;
    std::vector<std::shared_ptr<OVSource>> m_allAssets;
    std::vector<std::shared_ptr<OVSource>> m_allAnnotation;
    std::vector<std::unique_ptr<ExportTrack>> m_tracks;
    // Each track's clips (none for a hidden track), for the audio pass.
    std::vector<std::vector<std::shared_ptr<OVSource>>> m_trackClips;
    std::shared_ptr<SourceFrameFilter> m_filter;
    std::unique_ptr<VideoManager> m_videoManager;
    ExportDestination m_destination;
    // The movie with its sound, muxed by the audio pass.
    ExportDestination m_soundDestination;
    std::unique_ptr<AudioExportManager> m_audioExport;
    CompleteHandler m_completeHandler;
    std::unique_ptr<ExportAnnotations> m_annotations;
    FrameObserver m_frameObserver;
    int m_frameTimeBudgetMs = 0;
    State m_state = State::Idle;
    // Renewed by every end and cancel, so scheduled steps of before are dropped.
    quint64 m_generation = 0;
};
