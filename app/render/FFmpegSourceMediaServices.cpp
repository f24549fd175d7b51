/*
 * Answers media questions by handing the path to the probe, the frame reader, the GIF reader or
 * the export manager, and turns failures into plain values such as 0 or an empty list. Requests
 * with a callback also take a context object: a QPointer to it is made before the work starts, and
 * deliverOnMain checks it on the main thread just before the callback. Thumbnail records differ:
 * they go straight to the receiver inside the streamer's callback.
 */
#include "app/render/FFmpegSourceMediaServices.h"

#include "app/render/AudioExportManager.h"
#include "app/render/VideoManager.h"
#include "app/render/VideoThumbnailGenerate.h"
#include "platform/foundation/PictureSizeGuard.h"
#include "platform/media/GifReader.h"
#include "platform/media/MediaOrientation.h"
#include "platform/media/MediaProbe.h"
#include "platform/media/MediaThreadPool.h"
#include "platform/media/VideoFrameReader.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtCore/QPointer>

using platform::media::GifReader;
using platform::media::MediaOrientation;
using platform::media::MediaProbe;
using platform::media::MediaThreadPool;
using platform::media::VideoFrameReader;

namespace {

// Runs `block` on the main thread unless `context` was given and is gone.
// Safe to call from any thread: the guard is made where the context lives
// and only read on the main thread.
void deliverOnMain(const QPointer<QObject> &guard, bool hadContext, std::function<void()> block)
{
    // Queued even when called on the main thread, so the block runs after the caller has returned
    // to the event loop.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [guard, hadContext, block = std::move(block)] {
            // A null guard has two meanings, no context given or context destroyed; hadContext
            // tells them apart, and a block without a context still runs.
            if (hadContext && !guard) return;
            block();
        },
        Qt::QueuedConnection);
}

// A running strip: owns the streamer, which drops its queued records when
// it goes.
class StreamerHandle : public SourceMediaServices::ThumbnailStream {
public:
    StreamerHandle() : streamer(std::make_unique<VideoThumbnailGenerate>()) {}
    void cancelFetch() override { streamer->cancelFetch(); }
    std::unique_ptr<VideoThumbnailGenerate> streamer;
};

} // namespace

void FFmpegSourceMediaServices::install()
{
    SourceMediaServices::setShared(std::make_unique<FFmpegSourceMediaServices>());
}

double FFmpegSourceMediaServices::videoDuration(const QString &path)
{
    const auto info = MediaProbe::probe(path);
    return info && info->hasVideo ? info->duration : 0.0;
}

QSizeF FFmpegSourceMediaServices::videoDisplaySize(const QString &path)
{
    return VideoManager::getImageSizeFromVideoPath(path);
}

int FFmpegSourceMediaServices::videoOrientation(const QString &path)
{
    const auto info = MediaProbe::probe(path);
    if (!info || !info->hasVideo) return MediaOrientation::Unknown;
    return MediaOrientation::codeForRotation(info->rotation);
}

void FFmpegSourceMediaServices::videoFrameImage(const QString &path, double seconds, const QSize &maxSize,
                                                QObject *context, std::function<void(QImage)> done)
{
    QPointer<QObject> guard(context);
    const bool hadContext = context != nullptr;
    MediaThreadPool::start([path, seconds, maxSize, guard, hadContext, done = std::move(done)] {
        auto image = VideoFrameReader::imageAt(path, seconds, maxSize);
        // A failed read still reaches done, with a null QImage, so the receiver isn't left
        // waiting.
        QImage picture = image ? image.take() : QImage();
        deliverOnMain(guard, hadContext, [done, picture] {
            if (done) done(picture);
        });
    });
}

std::shared_ptr<SourceMediaServices::ThumbnailStream> FFmpegSourceMediaServices::startThumbnailStream(
    const QString &path, float startTime, float endTime, qint64 frameRate, bool isTakeOriginal,
    const QSize &generateSize, QObject *context, ThumbnailContent content)
{
    QPointer<QObject> guard(context);
    const bool hadContext = context != nullptr;
    auto handle = std::make_shared<StreamerHandle>();
    // Shared with the streamer's callback, which may be called after this method returns; a
    // reference to a plain local would then dangle.
    auto failed = std::make_shared<bool>(false);
    handle->streamer->exportFetchVideoThumbnailWithFilePath(
        path, startTime, endTime, frameRate, isTakeOriginal, generateSize,
        [guard, hadContext, content, failed](const QVariantMap &record, const platform::Error &error) {
            if (!content || (hadContext && !guard)) return;
            if (error.isNull()) {
                content(record, error);
                return;
            }
            // The streamer reports failures inside the call; the receiver
            // hears of them once the call has returned.
            *failed = true;
            deliverOnMain(guard, hadContext, [content, error] { content({}, error); });
        });
    // Returning null lets the handle and its streamer go; the receiver still gets the error with
    // an empty record, as that block is already queued and holds its own copy of content.
    if (*failed) return nullptr;
    return handle;
}

void FFmpegSourceMediaServices::extractAudio(const QString &videoPath, const QString &exportPath, QObject *context,
                                             std::function<void()> finished)
{
    QPointer<QObject> guard(context);
    const bool hadContext = context != nullptr;
    // The temporary manager is gone at the end of this statement; the export goes on because its
    // job captures the paths and not the manager. The completion comes on a background thread, so
    // finished is passed on to the main one.
    AudioExportManager().combineWithVideoPath(videoPath, exportPath, [guard, hadContext, finished = std::move(finished)] {
        if (finished) deliverOnMain(guard, hadContext, finished);
    });
}

double FFmpegSourceMediaServices::audioDuration(const QString &path)
{
    const auto info = MediaProbe::probe(path);
    // Reads the same duration field as videoDuration, so a movie with both picture and sound gives
    // one value for both.
    return info && info->hasAudio ? info->duration : 0.0;
}

qint64 FFmpegSourceMediaServices::gifFrameCount(const QString &path)
{
    const auto animation = GifReader::read(path, false);
    return animation ? animation->frameCount() : 0;
}

double FFmpegSourceMediaServices::gifFrameDelay(const QString &path, qint64 index)
{
    const auto animation = GifReader::read(path, false);
    // Checked before indexing delays: with 3 frames, 0 to 2 are valid and 3 gives 0. The file is
    // read again on each call, so gifFrameDelays costs less for a whole animation.
    if (!animation || index < 0 || index >= animation->frameCount()) return 0;
    return animation->delays[static_cast<size_t>(index)];
}

QList<double> FFmpegSourceMediaServices::gifFrameDelays(const QString &path)
{
    const auto animation = GifReader::read(path, false);
    if (!animation) return {};
    return QList<double>(animation->delays.begin(), animation->delays.end());
}

QList<QImage> FFmpegSourceMediaServices::gifFrames(const QString &path)
{
    // Every frame stays in memory: none of an animation beyond the limits.
    if (!platform::isPictureSizeAcceptable(path)) return {};
    // Passes true because the pictures themselves are handed out; the count and delay queries pass
    // false and take no pictures from the result.
    auto animation = GifReader::read(path, true);
    return animation ? animation->frames : QList<QImage>();
}
