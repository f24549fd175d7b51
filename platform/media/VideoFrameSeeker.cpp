#include "platform/media/VideoFrameSeeker.h"

#include "platform/media/MediaError.h"
#include "platform/media/MediaFile.h"
#include "platform/media/MediaOrientation.h"
#include "platform/media/VideoFrameReader.h"

namespace platform::media {

namespace {

// Presentation times are compared with this slack, so a time computed in
// doubles for a frame's own instant still picks that frame.
constexpr double kTimeSlack = 1e-6;
// Further ahead than this past the decoded frame, a seek is cheaper than
// decoding every frame in between.
constexpr double kForwardReach = 2.0;

} // namespace

VideoFrameSeeker::~VideoFrameSeeker() = default;

MediaResult<std::unique_ptr<VideoFrameSeeker>> VideoFrameSeeker::open(const QString &path, int threads)
{
    auto file = MediaFile::open(path);
    if (!file) return file.error();
    const int rotation = file.value()->rotation();
    auto reader = VideoFrameReader::create(std::move(file.value()), threads);
    if (!reader) return reader.error();
    std::unique_ptr<VideoFrameSeeker> seeker(new VideoFrameSeeker);
    seeker->m_reader = std::move(reader.value());
    seeker->m_rotation = rotation;
    seeker->m_held = makeFrame();
    if (!seeker->m_held) return mediaError(MediaErrorCode::DecodeFailed, QStringLiteral("out of memory"));
    return seeker;
}

void VideoFrameSeeker::cancel() { m_reader->file().cancel(); }

void VideoFrameSeeker::hold()
{
    av_frame_unref(m_held.get());
    m_hasHeld = av_frame_ref(m_held.get(), m_reader->frame()) >= 0;
    m_heldTime = m_reader->frameTime();
    m_imageCurrent = false;
}

void VideoFrameSeeker::restartAt(double mediaTime)
{
    // A time before the first key frame seeks to the medium's start.
    if (!m_reader->seek(mediaTime)) m_reader->seek(0);
    av_frame_unref(m_held.get());
    m_hasHeld = false;
    m_imageCurrent = false;
    m_reader->decodeNext();
}

bool VideoFrameSeeker::moveTo(double mediaTime)
{
    const bool behind = m_hasHeld && mediaTime < m_heldTime - kTimeSlack;
    const bool farAhead = m_reader->hasFrame() && mediaTime > m_reader->frameTime() + kForwardReach;
    if (!m_hasHeld || behind || farAhead) restartAt(mediaTime);
    // The decoded frame is the one after the held frame: step while it is
    // not later than the time asked for.
    while (m_reader->hasFrame() && m_reader->frameTime() <= mediaTime + kTimeSlack) {
        hold();
        if (!m_reader->decodeNext()) break;
    }
    if (!m_hasHeld && m_reader->hasFrame()) hold();
    return m_hasHeld;
}

QImage VideoFrameSeeker::image()
{
    if (!m_hasHeld) return {};
    if (!m_imageCurrent) {
        if (!m_reader->convertInto(m_held.get(), m_converted, QImage::Format_RGBA8888_Premultiplied)) return {};
        m_imageCurrent = true;
    }
    return m_rotation == 0 ? m_converted : MediaOrientation::upright(m_converted, m_rotation);
}

} // namespace platform::media
