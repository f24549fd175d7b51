#include "app/render/VideoThumbnailGenerate.h"

#include "platform/media/MediaFile.h"
#include "platform/media/MediaOrientation.h"
#include "platform/media/MediaThreadPool.h"
#include "platform/media/VideoFrameReader.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtGui/QImage>

#include <cmath>

using platform::media::MediaFile;
using platform::media::MediaOrientation;
using platform::media::MediaThreadPool;
using platform::media::VideoFrameReader;

namespace {

constexpr int kPauseAfterFrameMs = 10;
constexpr const char *kTimeKey = "time";
constexpr const char *kImageKey = "image";
constexpr const char *kFpsKey = "fps";

// Media times are taken at 1/100 s.
double hundredths(float seconds)
{
    return std::trunc(double(seconds) * 100.0) / 100.0;
}

struct StreamRequest {
    double start = 0;
    double end = 0; // 0: the end of the file
    long long step = 1;
    QSize size;     // empty: the frame's own size
    int rotation = 0;
    double fps = 0;
};

} // namespace

VideoThumbnailGenerate::VideoThumbnailGenerate(QObject *parent) : QObject(parent) {}

VideoThumbnailGenerate::~VideoThumbnailGenerate()
{
    m_cancelled->store(true);
}

void VideoThumbnailGenerate::cancelFetch()
{
    m_cancelled->store(true);
}

void VideoThumbnailGenerate::exportFetchVideoThumbnailWithFilePath(const QString &filePath, float startTime,
                                                                   float endTime, qint64 frameRate, bool isTakeOriginal,
                                                                   QSize generateSize, ContentBlock contentBlock)
{
    m_contentBlock = std::move(contentBlock);
    if (!m_contentBlock) m_contentBlock = [](const QVariantMap &, const platform::Error &) {};
    // A copy of the callback runs, so the receiver may let the streamer go.
    const auto fail = [block = m_contentBlock](const platform::Error &error) { block({}, error); };
    if (!QFileInfo(filePath).isFile()) {
        platform::Error error;
        error.domain = QString::fromLatin1(kErrorDomain);
        error.code = 0;
        error.userInfo.insert(QStringLiteral("message"), QString::fromLatin1(kFileNotExist));
        fail(error);
        return;
    }
    // Reading the header here keeps the promise that an unreadable file is
    // reported at once; the frames are read in the background.
    auto opened = MediaFile::open(filePath);
    if (!opened) {
        fail(opened.error());
        return;
    }
    auto created = VideoFrameReader::create(opened.take());
    if (!created) {
        fail(created.error());
        return;
    }

    StreamRequest request;
    request.start = std::max(0.0, hundredths(startTime));
    request.end = endTime > 0 ? hundredths(endTime) : 0.0;
    std::unique_ptr<VideoFrameReader> reader = created.take();
    request.fps = reader->file().nominalFrameRate();
    if (frameRate > 0 && request.fps > 0)
        request.step = std::max<long long>(1, static_cast<long long>(request.fps / double(frameRate)));
    request.size = isTakeOriginal ? QSize() : generateSize;
    request.rotation = reader->file().rotation();
    // A fresh flag per strip: an earlier strip of this streamer stays stopped.
    m_cancelled->store(true);
    m_cancelled = std::make_shared<std::atomic_bool>(false);

    std::shared_ptr<VideoFrameReader> shared(std::move(reader));
    std::shared_ptr<std::atomic_bool> cancelled = m_cancelled;
    QPointer<VideoThumbnailGenerate> self(this);
    MediaThreadPool::start([shared, cancelled, self, request] {
        VideoFrameReader &frames = *shared;
        if (request.start > 0) frames.seek(request.start);
        const double rate = frames.file().nominalFrameRate();
        const double slack = rate > 0 ? 0.5 / rate : 0.0;
        long long index = 0;
        while (!cancelled->load() && !MediaThreadPool::stopping().load() && frames.decodeNext()) {
            const double time = frames.frameTime();
            if (time < request.start - slack) continue; // before the range, after seeking to a key frame
            if (request.end > 0 && time >= request.end) break;
            if (index++ % request.step != 0) continue;
            const QImage image = MediaOrientation::upright(frames.frameImage(request.size), request.rotation);
            if (image.isNull()) continue;
            const QVariantMap record{{QString::fromLatin1(kTimeKey), time},
                                     {QString::fromLatin1(kImageKey), image},
                                     {QString::fromLatin1(kFpsKey), request.fps}};
            // The guard is only read on the main thread, where the streamer lives.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, record] {
                    if (!self) return;
                    // A copy: the receiver may let the streamer go while it runs.
                    const ContentBlock block = self->m_contentBlock;
                    if (block) block(record, platform::Error{});
                },
                Qt::QueuedConnection);
            QThread::msleep(kPauseAfterFrameMs);
        }
    });
}
