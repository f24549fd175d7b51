#include "app/render/SourceDecoder.h"

#include "app/model/sources/ClipMediaTime.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/sources/OVVideoSource.h"
#include "app/render/SourceFrameFilter.h"
#include "app/render/VideoThumbnailGenerate.h"

#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace {

struct BufferedFrame {
    double time = 0; // project time, at microseconds
    QImage image;
};

// The clip's values the reading thread needs, taken on the main thread.
struct ClipValues {
    QString filePath;
    double fps = 0;
    double videoStartTime = 0;
    double videoEndTime = 0;
    double trackStart = 0; // transtionStartTime
    double trimLocation = 0;
    double duration = 0;
    double speed = 1;
    bool isRewind = false;
};

// Frame times are kept as their six-decimal text would give them back.
double atMicroseconds(double seconds)
{
    return std::round(seconds * 1e6) / 1e6;
}

} // namespace

// What the main thread and the reading thread share; guarded by `lock`.
struct SourceDecoder::Reading {
    std::mutex lock;
    std::condition_variable wake;
    std::deque<BufferedFrame> frames;
    bool stop = false;
    bool failed = false;
    VideoThumbnailGenerate *reader = nullptr; // while the thread reads

    void run(const ClipValues &clip);
};

void SourceDecoder::Reading::run(const ClipValues &clip)
{
    VideoThumbnailGenerate file(clip.filePath, static_cast<qint64>(clip.fps));
    {
        std::lock_guard guard(lock);
        if (stop) return;
        reader = &file;
    }
    const double interval = 1.0 / clip.fps;
    const double mediaEnd = clip.trimLocation + clip.duration * clip.speed;
    double done = 0; // clip time already read from the start time
    for (bool last = false; !last;) {
        {
            std::unique_lock guard(lock);
            wake.wait(guard, [this] { return stop || frames.size() < size_t(kMaxBufferedFrames); });
            if (stop) break;
        }
        const double clipTime = clip.videoStartTime + done;
        last = clipTime >= clip.videoEndTime; // this read still goes on
        double time = mediaTime(clipTime, clip.trimLocation, clip.duration, clip.speed, clip.isRewind);
        // Stay two frame intervals before the end of the clip's media.
        if (interval > mediaEnd - time) time = mediaEnd - 2 * interval;
        // A time without a frame falls back one interval at a time, down to
        // the clip's own start in its media.
        QImage image;
        for (;;) {
            image = file.fetchImageWithTiem(time);
            if (!image.isNull() || file.isUnreadable()) break;
            time -= interval;
            if (time < clip.trimLocation - 1e-9) break;
        }
        std::lock_guard guard(lock);
        if (stop) break;
        if (image.isNull()) {
            failed = true;
            break;
        }
        frames.push_back({atMicroseconds(clip.videoStartTime + clip.trackStart + done), image});
        done += interval;
    }
    std::lock_guard guard(lock);
    reader = nullptr;
}

double SourceDecoder::mediaTime(double clipTime, double trimLocation, double duration, double speed, bool isRewind)
{
    return ClipMediaTime::mediaTime(clipTime, duration, speed, trimLocation, isRewind);
}

SourceDecoder::SourceDecoder() = default;

SourceDecoder::SourceDecoder(double fps, std::shared_ptr<OVSource> source, double videoStartTime,
                             double videoEndTime, std::shared_ptr<SourceFrameFilter> filter)
    : m_source(std::move(source)), m_filter(std::move(filter)), m_fps(fps), m_videoStartTime(videoStartTime),
      m_videoEndTime(videoEndTime)
{
    if (!m_source) return;
    if (m_source->sourceType() == OVSource::TypePicture) {
        m_isPicture = true;
        const QImage picture(m_source->filePath());
        if (picture.isNull() || !m_filter) {
            m_image = picture;
            return;
        }
        const OVSourceParameter *parameter = m_source->parameter();
        const qint32 look = parameter && parameter->isSupportFilter() ? parameter->filterType() : 0;
        m_image = m_filter->filterPicture(picture, look, *m_source);
        return;
    }
    const auto *video = dynamic_cast<const OVVideoSource *>(m_source.get());
    if (m_source->sourceType() != OVSource::TypeVideo || !video) return;
    m_isVideo = true;
    m_speed = video->speed() > 0 ? video->speed() : 1.0;
    m_reading = std::make_shared<Reading>();
    if (!(m_fps > 0)) {
        m_reading->failed = true;
        return;
    }
    ClipValues clip;
    clip.filePath = video->filePath();
    clip.fps = m_fps;
    clip.videoStartTime = m_videoStartTime;
    clip.videoEndTime = m_videoEndTime;
    clip.trackStart = video->transtionStartTime();
    clip.trimLocation = video->trimLocation();
    clip.duration = video->duration();
    clip.speed = m_speed;
    clip.isRewind = video->isRewind();
    m_thread = std::thread([reading = m_reading, clip] { reading->run(clip); });
}

SourceDecoder::~SourceDecoder()
{
    clean();
    if (m_thread.joinable()) m_thread.join();
}

void SourceDecoder::clean()
{
    if (m_filter && m_source) m_filter->releaseClip(*m_source);
    if (!m_reading) return;
    {
        std::lock_guard guard(m_reading->lock);
        m_reading->stop = true;
        if (m_reading->reader) m_reading->reader->cancelFetch();
        m_reading->frames.clear();
    }
    m_reading->wake.notify_all();
}

bool SourceDecoder::isFailed() const
{
    if (!m_reading) return false;
    std::lock_guard guard(m_reading->lock);
    return m_reading->failed;
}

QList<double> SourceDecoder::bufferedFrameTimes() const
{
    QList<double> times;
    if (!m_reading) return times;
    std::lock_guard guard(m_reading->lock);
    for (const BufferedFrame &frame : m_reading->frames) times.append(frame.time);
    return times;
}

QImage SourceDecoder::pickThumbnailAtTime(double time, bool *error, QObject *outputView)
{
    return pickThumbnailAtTime(time, error, true, outputView);
}

QImage SourceDecoder::pickThumbnailAtTime(double time, bool *error, bool force, QObject *outputView)
{
    (void)force;
    bool missing = false;
    bool &flag = error ? *error : missing;
    flag = false;
    if (m_isPicture) return m_image;
    if (!m_isVideo) {
        flag = true;
        return {};
    }
    const double tolerance = 0.5 * m_speed / m_fps;
    const double staleBefore = time - 2.0 / m_fps;
    QImage image;
    bool dropped = false;
    {
        std::lock_guard guard(m_reading->lock);
        auto &frames = m_reading->frames;
        for (auto it = frames.begin(); it != frames.end();) {
            if (std::abs(time - it->time) <= tolerance) {
                image = it->image; // the match stays buffered
                break;
            }
            if (it->time < staleBefore) {
                it = frames.erase(it);
                dropped = true;
            } else {
                ++it;
            }
        }
    }
    if (dropped) m_reading->wake.notify_all();
    if (image.isNull()) {
        flag = true;
        return {};
    }
    if (m_filter && wantsFilter()) {
        const OVSourceParameter *parameter = m_source->parameter();
        image = m_filter->filterFrame(image, parameter->filterType(), *m_source, outputView);
    }
    return image;
}

bool SourceDecoder::wantsFilter() const
{
    const OVSourceParameter *parameter = m_source->parameter();
    if (!parameter || !parameter->isSupportFilter()) return false;
    // A value that is not a number counts as set.
    return parameter->filterType() != 0 || parameter->hue() != 0.0 || parameter->saturation() != 0.0
           || parameter->lightness() != 0.0 || parameter->brightness() != 0.0 || parameter->contrast() != 0.0;
}
