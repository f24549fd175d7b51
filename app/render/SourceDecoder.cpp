/*
 * Reads a video clip's frames ahead on a worker thread and hands them out by project time on the
 * main thread; a picture clip is loaded once and answered from memory. The constructor copies the
 * clip's values and starts Reading::run, which fills a bounded queue under a lock. A pick searches
 * that queue, discards stale frames and wakes the reader, so once the queue is full, reading
 * advances only as picks move forward in time. Stopping must come before the join, because a
 * reader waiting on a full queue leaves only when it is told to stop or gets room.
 */
#include "app/render/SourceDecoder.h"

#include "app/model/sources/ClipMediaTime.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/sources/OVVideoSource.h"
#include "app/render/SourceFrameFilter.h"
#include "platform/media/VideoFrameSeeker.h"

#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

using platform::media::VideoFrameSeeker;

namespace {

struct BufferedFrame {
    double time = 0; // project time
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

// The project time of the k-th read from clip time `start`: when the first
// one falls on a frame number of the export (as it does when the export
// makes the decoder), (n + k) / fps exactly as the movie writer computes
// its times; else start + k / fps from the clip's own start.
class ExportTimes {
public:
    ExportTimes(double firstTime, double fps) : m_first(firstTime), m_fps(fps)
    {
        // At 30 fps a first time of 2.0 gives 60, so read k lies at (60 + k) / 30; 2.01 gives
        // 60.3, no whole number, so read k lies at 2.01 + k / 30. The 1e-6 slack absorbs the
        // rounding in the sum and the product.
        const double number = firstTime * fps;
        m_onFrameNumbers = std::isfinite(number) && std::abs(number - std::round(number)) < 1e-6;
        m_number = m_onFrameNumbers ? std::round(number) : 0;
    }
    double at(qint64 k) const { return m_onFrameNumbers ? (m_number + double(k)) / m_fps : m_first + double(k) / m_fps; }

private:
    double m_first;
    double m_fps;
    bool m_onFrameNumbers = false;
    double m_number = 0;
};

} // namespace

// What the main thread and the reading thread share; guarded by `lock`.
struct SourceDecoder::Reading {
    std::mutex lock;
    // Signalled when a pick has dropped frames and when clean() sets `stop`, the two things the
    // reader waits for.
    std::condition_variable wake;
    std::deque<BufferedFrame> frames;
    // Pictures of dropped frames, handed back to the seeker, whose later
    // conversions write into their memory once the writer has let them go.
    std::vector<QImage> dropped;
    bool stop = false;
    bool failed = false;
    // Points at a local of run(), so it may be used only under the lock, and run() clears it
    // before that local dies.
    VideoFrameSeeker *seeker = nullptr; // while the thread reads

    void run(const ClipValues &clip);
};

void SourceDecoder::Reading::run(const ClipValues &clip)
{
    auto opened = VideoFrameSeeker::open(clip.filePath, 1, QImage::Format_ARGB32_Premultiplied);
    std::unique_ptr<VideoFrameSeeker> file = opened ? opened.take() : nullptr;
    {
        // Opening happens without the lock, and clean() may have run meanwhile with no seeker to
        // cancel yet. Testing `stop` and publishing the seeker under one lock means a stop is
        // either seen here or reaches the seeker.
        std::lock_guard guard(lock);
        if (!file) failed = true;
        if (stop || !file) return;
        seeker = file.get();
    }
    const ExportTimes times(clip.trackStart + clip.videoStartTime, clip.fps);
    std::vector<QImage> recycled;
    for (qint64 k = 0;; ++k) {
        {
            std::unique_lock guard(lock);
            wake.wait(guard, [this] { return stop || frames.size() < size_t(kMaxBufferedFrames); });
            if (stop) break;
            recycled.swap(dropped);
        }
        // Recycling, like the decoding below, runs without the lock, so a pick on the main thread
        // does not wait for it. `recycled` is empty at each swap, which leaves `dropped` empty
        // too.
        for (QImage &picture : recycled) file->recycle(std::move(picture));
        recycled.clear();
        const double time = times.at(k);
        // The last read is the first at or past the end time.
        const bool last = time - clip.trackStart >= clip.videoEndTime - 1e-9;
        // The buffered time is project time, but the media rule counts from the clip's start on
        // its track, hence the subtraction.
        const double media = ClipMediaTime::mediaTime(time - clip.trackStart, clip.duration, clip.speed,
                                                      clip.trimLocation, clip.isRewind);
        const QImage image = file->moveTo(media) ? file->image() : QImage();
        std::lock_guard guard(lock);
        // Tested before the null check, so a picture that is missing after a stop does not mark
        // the clip failed.
        if (stop) break;
        if (image.isNull()) {
            failed = true;
            break;
        }
        frames.push_back({time, image});
        if (last) break;
    }
    // The loop's own guards are released by each break, so the lock can be taken again here. This
    // guard is released before `file` is destroyed, and by then clean() no longer finds the
    // seeker.
    std::lock_guard guard(lock);
    seeker = nullptr;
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
        m_pictureFailed = picture.isNull();
        if (picture.isNull() || !m_filter) {
            m_image = picture;
            return;
        }
        const OVSourceParameter *parameter = m_source->parameter();
        // Look 0 still goes through filterPicture, unlike a video frame, which skips the filter
        // when nothing is set.
        const qint32 look = parameter && parameter->isSupportFilter() ? parameter->filterType() : 0;
        m_image = m_filter->filterPicture(picture, look, *m_source);
        return;
    }
    const auto *video = dynamic_cast<const OVVideoSource *>(m_source.get());
    if (m_source->sourceType() != OVSource::TypeVideo || !video) return;
    m_isVideo = true;
    m_speed = video->speed() > 0 ? video->speed() : 1.0;
    m_reading = std::make_shared<Reading>();
    // Written as a negation so that a NaN rate is refused as well. No thread is started, and the
    // empty queue makes each pick report a missing frame.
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
    // The thread owns a share of the Reading and a copy of the values, so it never touches the
    // decoder or the source, which the main thread may go on changing.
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
        // `stop` is set under the lock so the reader cannot miss it between testing its condition
        // and going to sleep. The seeker is cancelled as well, since a reader busy in a read is
        // not waiting on `wake`. Calling this again, as the destructor does after an explicit
        // clean(), finds the queues already empty, but the filter is told once more.
        std::lock_guard guard(m_reading->lock);
        m_reading->stop = true;
        if (m_reading->seeker) m_reading->seeker->cancel();
        m_reading->frames.clear();
        m_reading->dropped.clear();
    }
    m_reading->wake.notify_all();
}

bool SourceDecoder::isFailed() const
{
    if (m_isPicture) return m_pictureFailed;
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
    // At 25 fps the tolerance is 0.02 s and frames more than 0.08 s old are stale: a pick at 1.0
    // takes the frame at 1.0, drops one at 0.88 and keeps one at 0.96.
    const double tolerance = 0.5 / m_fps;
    const double staleBefore = time - 2.0 / m_fps;
    QImage image;
    bool dropped = false;
    {
        std::lock_guard guard(m_reading->lock);
        auto &frames = m_reading->frames;
        // Frames lie in ascending time, so stale ones come before the match and the search can end
        // there. A frame that is neither stale nor near is kept for a later pick.
        for (auto it = frames.begin(); it != frames.end();) {
            if (std::abs(time - it->time) <= tolerance) {
                image = it->image; // the match stays buffered
                break;
            }
            if (it->time < staleBefore) {
                m_reading->dropped.push_back(std::move(it->image));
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
    // The filter runs after the lock is released, so slow filtering does not hold up the reader.
    // wantsFilter() is true only with a parameter object, which is why the pointer is used
    // unchecked below.
    if (m_filter && wantsFilter()) {
        const OVSourceParameter *parameter = m_source->parameter();
        image = m_filter->filterFrame(image, parameter->filterType(), *m_source, outputView);
        // A frame the filter could not make is missing: it is asked for again.
        if (image.isNull()) flag = true;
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
