/*
 * Answers questions about media files through one replaceable process-wide object. The video and
 * audio defaults return zero or empty values, and the asynchronous ones still post their callback,
 * so a caller that waits for an answer gets one. Each picture query opens its own image reader and
 * starts at the first frame, so no reading position is shared between calls.
 */
#include "app/model/sources/SourceMediaServices.h"

#include "app/model/sources/Model.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/PictureSizeGuard.h"

#include <QtCore/QFileInfo>
#include <QtGui/QImageReader>

namespace {
std::unique_ptr<SourceMediaServices> &installed()
{
    // Starts out with a plain instance, which lets shared() dereference the pointer without a
    // test.
    static std::unique_ptr<SourceMediaServices> services = std::make_unique<SourceMediaServices>();
    return services;
}
} // namespace

SourceMediaServices::~SourceMediaServices() = default;
SourceMediaServices::ThumbnailStream::~ThumbnailStream() = default;

SourceMediaServices &SourceMediaServices::shared()
{
    return *installed();
}

void SourceMediaServices::setShared(std::unique_ptr<SourceMediaServices> services)
{
    // The former instance is destroyed by this assignment, so a reference taken from shared() must
    // not be kept across it.
    installed() = services ? std::move(services) : std::make_unique<SourceMediaServices>();
}

double SourceMediaServices::videoDuration(const QString &)
{
    return 0;
}

QSizeF SourceMediaServices::videoDisplaySize(const QString &)
{
    return {};
}

int SourceMediaServices::videoOrientation(const QString &)
{
    return 0;
}

void SourceMediaServices::videoFrameImage(const QString &, double, const QSize &, QObject *context,
                                          std::function<void(QImage)> done)
{
    platform::dispatchMain(context, [done = std::move(done)] { done(QImage()); });
}

std::shared_ptr<SourceMediaServices::ThumbnailStream> SourceMediaServices::startThumbnailStream(
    const QString &path, float, float, qint64, bool, const QSize &, QObject *context, ThumbnailContent content)
{
    // Without a media backend nothing can be read: report it once.
    platform::Error error{QStringLiteral("get thumbnail image"), 0,
                          {{QStringLiteral("message"), QFileInfo::exists(path)
                                                           ? QStringLiteral("no media backend")
                                                           : QStringLiteral("file not exist")}}};
    // The null stream returned below means there is nothing to cancel; the failure itself arrives
    // through `content`.
    platform::dispatchMain(context, [content = std::move(content), error] { content({}, error); });
    return nullptr;
}

void SourceMediaServices::extractAudio(const QString &, const QString &, QObject *context,
                                       std::function<void()> finished)
{
    platform::dispatchMain(context, std::move(finished));
}

double SourceMediaServices::audioDuration(const QString &)
{
    return 0;
}

QSize SourceMediaServices::pictureSize(const QString &path)
{
    QImageReader reader(path);
    // Keeps both ways of measuring in the stored orientation: a 4000x3000 photo tagged as turned
    // by 90 degrees gives 4000x3000 from its header and from decoding alike.
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    // Not every format tells its size up front; then the whole image is decoded to measure it.
    if (size.isValid()) return size;
    const QImage image = reader.read();
    return image.isNull() ? QSize() : image.size();
}

qint64 SourceMediaServices::gifFrameCount(const QString &path)
{
    QImageReader reader(path);
    if (!reader.canRead()) return 0;
    const int count = reader.imageCount();
    // Zero or less means the format handler could not tell, so the frames are counted by decoding
    // them until one fails.
    if (count > 0) return count;
    qint64 frames = 0;
    while (reader.canRead() && !reader.read().isNull()) ++frames;
    return frames;
}

double SourceMediaServices::gifFrameDelay(const QString &path, qint64 index)
{
    QImageReader reader(path);
    if (!reader.canRead() || index < 0) return 0;
    // Frames come in file order only. For index 2 the loop decodes and drops frames 0 and 1, and
    // the read below takes frame 2, so the cost grows with the index; gifFrameDelays gets all
    // delays in a single pass.
    for (qint64 i = 0; i < index; ++i) {
        if (reader.read().isNull()) return 0;
    }
    // Qt reports the delay before the next frame in milliseconds once the
    // frame has been read.
    if (reader.read().isNull()) return 0;
    const int delay = reader.nextImageDelay();
    return delay > 0 ? delay / 1000.0 : 0.0;
}

QList<double> SourceMediaServices::gifFrameDelays(const QString &path)
{
    QList<double> delays;
    QImageReader reader(path);
    while (reader.canRead()) {
        // A frame that cannot be decoded ends the list, and the delays gathered before it are
        // kept.
        if (reader.read().isNull()) break;
        const int delay = reader.nextImageDelay();
        // A delay of 100 ms is stored as 0.1. A missing delay still adds a 0, so positions in the
        // list match frame numbers.
        delays.append(delay > 0 ? delay / 1000.0 : 0.0);
    }
    return delays;
}

QImage SourceMediaServices::pictureImage(const QString &path, const QSizeF &size)
{
    return Model::imageCompressionWithFilePath(path, size);
}

QList<QImage> SourceMediaServices::gifFrames(const QString &path)
{
    QList<QImage> frames;
    // All frames stay in memory: an animation too large for the limits
    // is not decoded at all.
    if (!platform::isPictureSizeAcceptable(path)) return frames;
    QImageReader reader(path);
    while (reader.canRead()) {
        QImage frame = reader.read();
        if (frame.isNull()) break;
        frames.append(frame);
    }
    return frames;
}
