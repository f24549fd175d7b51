/*
 * Runs an export in two passes and reports its progress and outcome. In the first, a VideoManager
 * asks for each frame, composed from the tracks' layers and the annotations, and writes a silent
 * movie to a temporary file; the second mixes the sound into another temporary beside it.
 * Whichever file ends up as the movie is renamed onto the destination. m_state decides which
 * callbacks still count, and m_generation, raised when an export ends or is cancelled, drops steps
 * queued before. finish() calls the complete handler; cancelExport() ends without it.
 */
#include "app/export/VideoExport.h"

#include "app/export/ExportAnnotations.h"
#include "app/export/ExportAudioSegments.h"
#include "app/export/ExportFrameLayers.h"
#include "app/export/ExportTrack.h"
#include "app/model/document/OrbitProperty.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/render/AudioExportManager.h"
#include "app/render/VideoManager.h"
#include "app/render/gpu/GPUSourceFrameFilter.h"
#include "platform/foundation/NotificationCenter.h"

#include <QtCore/QMetaObject>

#include <algorithm>
#include <cmath>

VideoExport::VideoExport(std::shared_ptr<VideoDataManager> videoData, QObject *parent)
    : QObject(parent), m_videoData(std::move(videoData))
{
    if (!m_videoData) return;
    const QSizeF size = m_videoData->videoSize();
    // Whole pixels, cut towards zero.
    m_canvas = QSize(int(size.width()), int(size.height()));
    m_backgroundColor = m_videoData->backgroundColor();
}

VideoExport::~VideoExport()
{
    // Stops sound, decoders and writer while the members their callbacks reach are still alive;
    // the temporaries are removed by the destinations' own destructors.
    ++m_generation;
    m_audioExport.reset();
    m_tracks.clear();
    m_videoManager.reset();
}

void VideoExport::exportVideoWithStartTime(double begin, double end, qint32 format, QSizeF size, double fps,
                                           const QString &path)
{
    m_request = ExportRequest{begin, end, format, size, fps};
    const QString moviePath = ExportRequest::pathWithExtension(path, format);
    if (!moviePath.isEmpty()) m_exportFilePath = moviePath;
    // Not yet Rendering, but already a state cancelExport() acts on, so a refusal waiting for its
    // turn can still be cancelled.
    m_state = State::Finishing;
    platform::Error refusal = m_videoData ? m_request.check(QSizeF(m_canvas))
                                          : ExportRequest::error(ExportRequest::InvalidRequest, QStringLiteral("no project"));
    if (refusal.isNull()) refusal = m_destination.reserve(m_exportFilePath);
    if (!refusal.isNull()) {
        // Told a turn later, so the complete handler does not run inside the caller's own call.
        nextTurn([this, refusal] { fail(refusal); });
        return;
    }

    m_allAssets = m_videoData->videoMaterialAry();
    m_allAnnotation = m_videoData->annotationsAry();
    m_totalTime = m_videoData->playDuration();
    // The marquees keep their on-screen speed: the preview's picture width.
    const double canvasWidth = OVQuibletManager::defaultManager().contentViewFrame().width();
    m_annotations = std::make_unique<ExportAnnotations>(m_allAnnotation,
                                                        canvasWidth > 0 ? canvasWidth : double(m_canvas.width()));
    if (!m_filter) m_filter = std::make_shared<GPUSourceFrameFilter>();
    ExportTrack::Settings settings;
    settings.fps = fps;
    settings.endTime = end / fps;
    settings.canvas = m_canvas;
    settings.filter = m_filter;
    const auto &orbits = m_videoData->orbits();
    m_tracks.clear();
    m_trackClips.clear();
    for (size_t k = 0; k < orbits.size(); ++k) {
        std::vector<std::shared_ptr<OVSource>> clips;
        // An invisible orbit still gets an entry, with no clips, so positions in both lists match
        // orbit indexes and its clips add neither pictures nor sound.
        if (!(orbits[k] && orbits[k]->isInvisible())) clips = m_videoData->materialsWithOrbitIndex(qint64(k));
        // Copied before the move below: the audio pass needs the clips after the tracks are gone.
        m_trackClips.push_back(clips);
        m_tracks.push_back(std::make_unique<ExportTrack>(int(k), std::move(clips), settings));
    }

    // Set before the writer starts, because a frame asked for in any other state gets a null
    // image.
    m_state = State::Rendering;
    m_videoManager = std::make_unique<VideoManager>();
    m_videoManager->setDelegate(this);
    if (m_frameTimeBudgetMs > 0) m_videoManager->setFrameTimeBudget(m_frameTimeBudgetMs);
    m_videoManager->generateVideoToPath(m_destination.temporaryPath(), fps, size, begin, end);
}

void VideoExport::cancelExport()
{
    if (m_state == State::Done || m_state == State::Idle) return;
    // Raised together with the state before anything is torn down, so queued steps are stale and
    // late callbacks are turned away.
    ++m_generation;
    m_state = State::Done;
    if (m_videoManager) m_videoManager->cancelGenerate();
    // Destroyed now, so a movie being completed cannot reach the temporary
    // after it is removed.
    m_videoManager.reset();
    m_tracks.clear();
    if (m_annotations) m_annotations->clear();
    // Stops the mix within a packet; its output goes with it.
    m_audioExport.reset();
    m_soundDestination.discard();
    m_destination.discard();
}

// Each path answers the completion once; a null image stands for no frame.
void VideoExport::videoManagerRequestImageForTime(VideoManager *, double time, ImageCompletion complention)
{
    if (m_state != State::Rendering) {
        complention(QImage());
        return;
    }
    m_progress = m_request.progressAt(time);
    postProgress(m_progress);
    std::vector<ExportLayer> layers;
    bool missing = false;
    for (const auto &track : m_tracks) {
        switch (track->layersAt(time, layers)) {
        case ExportTrack::Status::Ready: break;
        // The remaining tracks are still asked, so their decoders are started too rather than one
        // after another.
        case ExportTrack::Status::Missing: missing = true; break;
        case ExportTrack::Status::Failed: {
            // A copy, because fail() destroys the track that owns the string.
            const QString file = track->failedFile();
            complention(QImage());
            fail(ExportRequest::error(ExportRequest::UnreadableClip, QStringLiteral("cannot read the clip %1").arg(file),
                                      file));
            return;
        }
        }
    }
    if (missing) {
        complention(QImage()); // asked again shortly
        return;
    }
    QImage frame = ExportFrameLayers::compose(m_canvas, m_backgroundColor, layers);
    m_annotations->draw(frame, time);
    if (m_frameObserver) m_frameObserver(frame, time);
    complention(frame);
}

void VideoExport::videoDidExportSuccess(VideoManager *)
{
    if (m_state != State::Rendering) return;
    // Leaving Rendering first makes any further delegate call from the writer return early while
    // it is torn down.
    m_state = State::Finishing;
    releaseRendering();
    nextTurn([this] { startAudioPass(); });
}

void VideoExport::videoDidExportFaile(VideoManager *, const platform::Error &error)
{
    if (m_state != State::Rendering) return;
    fail(error);
}

void VideoExport::releaseRendering()
{
    for (const auto &track : m_tracks) track->clean();
    m_tracks.clear();
    if (m_annotations) m_annotations->clear();
    // The writer may be the caller: it goes once its call has returned.
    if (m_videoManager) {
        m_videoManager->cancelGenerate();
        m_videoManager->setDelegate(nullptr);
        m_videoManager.release()->deleteLater();
    }
}

void VideoExport::startAudioPass()
{
    ExportAudioSegments::Range range;
    // Frame numbers become seconds: begin 30 and end 90 at 30 fps give start 1 and length 2.
    range.start = m_request.begin / m_request.fps;
    range.length = (m_request.end - m_request.begin) / m_request.fps;
    range.totalTime = m_totalTime;
    std::vector<platform::media::AudioMixSegment> segments =
        ExportAudioSegments::select(m_trackClips, m_allAnnotation, range);
    if (segments.empty()) {
        complete(m_destination);
        return;
    }
    // A second temporary, since the silent movie goes into the mix and must stay intact in case no
    // source has sound.
    const platform::Error reserved = m_soundDestination.reserve(m_exportFilePath);
    if (!reserved.isNull()) {
        fail(reserved);
        return;
    }
    m_audioExport = std::make_unique<AudioExportManager>(m_destination.temporaryPath());
    for (platform::media::AudioMixSegment &segment : segments) m_audioExport->addAudioTrackWithFile(std::move(segment));
    // Exactly 1 only once the movie is in place.
    m_audioExport->setProgressHanlder([this](double share) {
        // Mixing fills the last 2 percent: a share of 0.5 gives 0.99.
        postProgress(std::min(0.98 + 0.02 * std::clamp(share, 0.0, 1.0), std::nextafter(1.0, 0.0)));
    });
    m_audioExport->setCompleteHanlder(
        [this](bool success, const platform::Error &error) { audioPassEnded(success, error); });
    m_audioExport->exportVideo(m_soundDestination.temporaryPath(), range.length);
}

void VideoExport::audioPassEnded(bool success, const platform::Error &error)
{
    // After a cancel or failure the state is Done, and a late completion is ignored.
    if (m_state != State::Finishing) return;
    if (!success) {
        fail(error);
        return;
    }
    if (!m_audioExport || !m_audioExport->wroteSound()) {
        // No source had sound: the silent movie is the movie.
        m_soundDestination.discard();
        complete(m_destination);
        return;
    }
    m_destination.discard();
    complete(m_soundDestination);
}

void VideoExport::complete(ExportDestination &movie)
{
    const platform::Error moved = movie.moveIntoPlace();
    if (!moved.isNull()) {
        fail(moved);
        return;
    }
    postProgress(1.0);
    nextTurn([this] { finish(true, {}); });
}

// Can come from either pass: what is already gone is skipped, and discard() on an empty
// destination removes nothing.
void VideoExport::fail(const platform::Error &error)
{
    releaseRendering();
    // Not destroyed here: this may be its completion's call.
    if (m_audioExport) m_audioExport->cancelExport();
    m_soundDestination.discard();
    m_destination.discard();
    finish(false, error);
}

void VideoExport::finish(bool success, const platform::Error &error)
{
    // Steps still queued, such as progress posts, are dropped from here on.
    ++m_generation;
    m_state = State::Done;
    // A copy: the handler may let this renderer go.
    const CompleteHandler handler = m_completeHandler;
    if (handler) handler(success, error);
}

void VideoExport::nextTurn(std::function<void()> step)
{
    const quint64 generation = m_generation;
    // Queued on this object, so Qt drops the call if the object is destroyed first. A step queued
    // at generation 3 does nothing once a cancel has made it 4.
    QMetaObject::invokeMethod(
        this, [this, generation, step = std::move(step)] { if (generation == m_generation) step(); },
        Qt::QueuedConnection);
}

void VideoExport::postProgress(double value)
{
    const auto post = [value] {
        platform::NotificationCenter::defaultCenter().postNotification(QString::fromLatin1(kExportProgress), value);
    };
    // Below 1 the post waits a turn, so listeners do not run inside the frame or mixing callback;
    // a cancel in between drops it.
    if (value >= 1.0) post();
    else nextTurn(post);
}
