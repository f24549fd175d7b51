#include "platform/media/VideoFrameSeeker.h"

#include "platform/media/MediaError.h"
#include "platform/media/MediaFile.h"
#include "platform/media/MediaOrientation.h"
#include "platform/media/VideoFrameReader.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace platform::media {

namespace {

// Presentation times are compared with this slack, so a time computed in
// doubles for a frame's own instant still picks that frame.
constexpr double kTimeSlack = 1e-6;
// Further ahead than this past the decoded frame, a seek is cheaper than
// decoding every frame in between.
constexpr double kForwardReach = 2.0;
// Reduced pictures are scaled by whole steps of this fraction.
constexpr int kScaleSteps = 16;
// Pictures kept for their memory at most.
constexpr size_t kMaxRecycled = 12;

} // namespace

VideoFrameSeeker::~VideoFrameSeeker() = default;

MediaResult<std::unique_ptr<VideoFrameSeeker>> VideoFrameSeeker::open(const QString &path, int threads,
                                                                       QImage::Format format)
{
    auto file = MediaFile::open(path);
    if (!file) return file.error();
    const int rotation = file.value()->rotation();
    auto reader = VideoFrameReader::create(std::move(file.value()), threads);
    if (!reader) return reader.error();
    std::unique_ptr<VideoFrameSeeker> seeker(new VideoFrameSeeker);
    seeker->m_reader = std::move(reader.value());
    seeker->m_rotation = rotation;
    seeker->m_format = format == QImage::Format_ARGB32_Premultiplied ? format : QImage::Format_RGBA8888_Premultiplied;
    seeker->m_held = makeFrame();
    if (!seeker->m_held) return mediaError(MediaErrorCode::DecodeFailed, QStringLiteral("out of memory"));
    return seeker;
}

void VideoFrameSeeker::cancel() { m_reader->file().cancel(); }

bool VideoFrameSeeker::decodeNext()
{
    if (!m_reader->decodeNext()) return false;
    Upcoming next{makeFrame(), m_reader->frameTime(), QImage()};
    if (!next.frame || av_frame_ref(next.frame.get(), m_reader->frame()) < 0) return false;
    m_upcoming.push_back(std::move(next));
    return true;
}

void VideoFrameSeeker::holdNext()
{
    Upcoming &next = m_upcoming.front();
    av_frame_unref(m_held.get());
    av_frame_move_ref(m_held.get(), next.frame.get());
    m_hasHeld = true;
    m_heldTime = next.time;
    m_imageCurrent = !next.converted.isNull();
    if (m_imageCurrent) m_converted = std::move(next.converted);
    m_upcoming.pop_front();
}

void VideoFrameSeeker::restartAt(double mediaTime)
{
    // A time before the first key frame seeks to the medium's start.
    if (!m_reader->seek(mediaTime)) m_reader->seek(0);
    m_upcoming.clear();
    av_frame_unref(m_held.get());
    m_hasHeld = false;
    m_imageCurrent = false;
    decodeNext();
}

bool VideoFrameSeeker::decodeAhead(int frames)
{
    if (!m_hasHeld) return false;
    // A frame decoded on the way to the one asked for is converted first.
    const auto unconverted = std::find_if(m_upcoming.begin(), m_upcoming.end(), [](const Upcoming &upcoming) {
        return upcoming.converted.isNull() && !upcoming.conversionFailed;
    });
    if (m_lastFit && unconverted != m_upcoming.end() && std::distance(m_upcoming.begin(), unconverted) < frames) {
        convertAhead(*unconverted);
        return true;
    }
    if (framesAhead() >= frames) return false;
    if (!decodeNext()) return false;
    if (m_lastFit) convertAhead(m_upcoming.back());
    return true;
}

void VideoFrameSeeker::convertAhead(Upcoming &upcoming)
{
    const QSize upright = uprightSize(QSize(upcoming.frame->width, upcoming.frame->height), *m_lastFit);
    const QSize stored = turnsAQuarter() ? upright.transposed() : upright;
    if (upright.isEmpty() ||
        !m_reader->convertInto(upcoming.frame.get(), upcoming.converted, m_format, stored)) {
        upcoming.converted = QImage();
        upcoming.conversionFailed = true;
    }
}

bool VideoFrameSeeker::moveTo(double mediaTime)
{
    const bool behind = m_hasHeld && mediaTime < m_heldTime - kTimeSlack;
    // Measured from the first frame not held yet, decoded ahead or not.
    const bool farAhead = !m_upcoming.empty() && mediaTime > m_upcoming.front().time + kForwardReach;
    if (!m_hasHeld || behind || farAhead) restartAt(mediaTime);
    // The first upcoming frame is the one after the held frame: step while
    // it is not later than the time asked for.
    while (!m_upcoming.empty() && m_upcoming.front().time <= mediaTime + kTimeSlack) {
        holdNext();
        if (m_upcoming.empty() && !decodeNext()) break;
    }
    // A time before the first frame shows the first frame.
    if (!m_hasHeld && !m_upcoming.empty()) {
        holdNext();
        decodeNext();
    }
    return m_hasHeld;
}

void VideoFrameSeeker::recycle(QImage picture)
{
    if (picture.isNull()) return;
    m_recycled.push_back(std::move(picture));
    while (m_recycled.size() > kMaxRecycled) m_recycled.pop_front();
}

QImage VideoFrameSeeker::reusablePicture(QSize stored)
{
    for (auto it = m_recycled.begin(); it != m_recycled.end(); ++it) {
        if (it->size() != stored || it->format() != m_format || !it->isDetached()) continue;
        // The last holder let it go on another thread: its reads of the
        // pixels come before the writes of this conversion.
        std::atomic_thread_fence(std::memory_order_acquire);
        QImage picture = std::move(*it);
        m_recycled.erase(it);
        return picture;
    }
    return {};
}

bool VideoFrameSeeker::turnsAQuarter() const { return std::abs(m_rotation % 180) == 90; }

QSize VideoFrameSeeker::imageSize(QSize fitInside) const
{
    if (!m_hasHeld) return {};
    return uprightSize(QSize(m_held->width, m_held->height), fitInside);
}

QSize VideoFrameSeeker::uprightSize(QSize stored, QSize fitInside) const
{
    if (stored.width() <= 0 || stored.height() <= 0) return {};
    const QSize upright = turnsAQuarter() ? stored.transposed() : stored;
    if (fitInside.isEmpty() || (fitInside.width() >= upright.width() && fitInside.height() >= upright.height()))
        return upright;
    const double fit = std::min(double(fitInside.width()) / upright.width(), double(fitInside.height()) / upright.height());
    const int steps = std::clamp(int(std::ceil(fit * kScaleSteps)), 1, kScaleSteps);
    const auto side = [steps](int length) { return std::max(1, int(std::lround(double(length) * steps / kScaleSteps))); };
    return {side(upright.width()), side(upright.height())};
}

QImage VideoFrameSeeker::image(QSize fitInside)
{
    m_lastFit = fitInside;
    const QSize upright = imageSize(fitInside);
    if (upright.isEmpty()) return {};
    const QSize stored = turnsAQuarter() ? upright.transposed() : upright;
    if (!m_imageCurrent || m_converted.size() != stored) {
        if (!m_converted.isDetached()) {
            // Let go first: a recycled picture may be the one held here.
            m_converted = QImage();
            m_converted = reusablePicture(stored);
        }
        if (!m_reader->convertInto(m_held.get(), m_converted, m_format, stored))
            return {};
        m_imageCurrent = true;
    }
    return m_rotation == 0 ? m_converted : MediaOrientation::upright(m_converted, m_rotation);
}

} // namespace platform::media
