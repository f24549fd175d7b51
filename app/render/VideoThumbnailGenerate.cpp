#include "app/render/VideoThumbnailGenerate.h"

#include "platform/media/MediaFile.h"
#include "platform/media/MediaOrientation.h"
#include "platform/media/MediaThreadPool.h"
#include "platform/media/VideoFrameReader.h"
#include "platform/media/VideoIntervalReader.h"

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
using platform::media::VideoIntervalReader;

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
    float step = 1; // samples per delivered frame, at least 1
    QSize size;     // empty: the frame's own size
    int rotation = 0;
    double fps = 0;
};

} // namespace

VideoThumbnailGenerate::VideoThumbnailGenerate(QObject *parent) : QObject(parent) {}

VideoThumbnailGenerate::VideoThumbnailGenerate(const QString &filePath, qint64 rate, QObject *parent)
    : QObject(parent), m_filePath(filePath), m_rate(rate)
{
}

VideoThumbnailGenerate::~VideoThumbnailGenerate()
{
    m_cancelled->store(true);
}

void VideoThumbnailGenerate::cancelFetch()
{
    m_cancelled->store(true);
    m_singleCancelled.store(true);
    std::lock_guard guard(m_readerLock);
    if (m_reader) m_reader->cancel();
}

std::pair<qint64, qint64> VideoThumbnailGenerate::intervalForTime(double time, qint64 rate, double nominal)
{
    double r = nominal;
    if (rate > 0 && (r <= 0 || double(rate) <= r)) r = double(rate);
    // A millionth of a hundredth absorbs the binary representation of
    // decimal times (0.29 x 100 is 28.999...).
    const qint64 start = static_cast<qint64>(std::floor(time * 100.0 + 1e-6));
    const qint64 length = r > 0 ? static_cast<qint64>(std::floor(100.0 / r + 1e-9)) : 1;
    return {start, std::max<qint64>(1, length)};
}

bool VideoThumbnailGenerate::isUnreadable() const
{
    std::lock_guard guard(m_readerLock);
    return m_unreadable;
}

QImage VideoThumbnailGenerate::fetchImageWithTiem(double time)
{
    if (m_singleCancelled.load()) return {};
    {
        std::lock_guard guard(m_readerLock);
        if (!m_opened) {
            m_opened = true;
            auto opened = VideoIntervalReader::open(m_filePath);
            if (opened) m_reader = opened.take();
            else m_unreadable = true;
        }
        if (!m_reader || m_singleCancelled.load()) return {};
    }
    // Only the reading thread replaces or drops the reader, so it stays
    // valid outside the lock; cancelFetch reaches it under the lock.
    const auto [start, length] = intervalForTime(time, m_rate, m_reader->nominalFrameRate());
    return m_reader->lastFrameIn(start, length);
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
        request.step = std::max(1.0f, static_cast<float>(request.fps) / static_cast<float>(frameRate));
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
        // Sample i of the range is delivered when it reaches `next`, which
        // then grows by the step: 30 a second at 8 gives 0, 4, 8, 12, 15, 19, ...
        long long index = 0;
        float next = 0;
        while (!cancelled->load() && !MediaThreadPool::stopping().load() && frames.decodeNext()) {
            const double time = frames.frameTime();
            if (time < request.start - slack) continue; // before the range, after seeking to a key frame
            if (request.end > 0 && time >= request.end) break;
            if (float(index++) < next) continue;
            next += request.step;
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
