#include "platform/media/VideoIntervalReader.h"

#include "platform/media/MediaError.h"
#include "platform/media/MediaOrientation.h"

extern "C" {
#include <libavutil/mathematics.h>
}

namespace platform::media {

namespace {

constexpr AVRational kHundredth{1, 100};
// Reading forward further than this costs more than seeking.
constexpr int64_t kSeekAheadHundredths = 200;

} // namespace

VideoIntervalReader::~VideoIntervalReader() = default;

MediaResult<std::unique_ptr<VideoIntervalReader>> VideoIntervalReader::open(const QString &path)
{
    auto opened = MediaFile::open(path);
    if (!opened) return opened.error();
    auto created = VideoFrameReader::create(opened.take());
    if (!created) return created.error();
    std::unique_ptr<VideoIntervalReader> reader(new VideoIntervalReader);
    reader->m_reader = created.take();
    reader->m_rotation = reader->m_reader->file().rotation();
    reader->m_previous = makeFrame();
    if (!reader->m_previous) return mediaError(MediaErrorCode::DecodeFailed, QStringLiteral("out of memory"));
    return reader;
}

double VideoIntervalReader::nominalFrameRate() const
{
    return m_reader->file().nominalFrameRate();
}

void VideoIntervalReader::cancel()
{
    m_reader->file().cancel();
}

int VideoIntervalReader::compare(int64_t timestamp, int64_t hundredths) const
{
    return av_compare_ts(timestamp, m_reader->timeBase(), hundredths, kHundredth);
}

void VideoIntervalReader::seekTo(int64_t startHundredths)
{
    m_reader->seek(double(startHundredths) / 100.0);
    m_positioned = true;
    m_coveredFrom = startHundredths;
    m_hasPrevious = false;
    av_frame_unref(m_previous.get());
    m_reader->decodeNext();
}

void VideoIntervalReader::advance()
{
    av_frame_unref(m_previous.get());
    m_hasPrevious = av_frame_ref(m_previous.get(), m_reader->frame()) >= 0;
    m_previousTimestamp = m_reader->frameTimestamp();
    m_reader->decodeNext();
}

QImage VideoIntervalReader::lastFrameIn(int64_t startHundredths, int64_t lengthHundredths)
{
    if (lengthHundredths <= 0 || m_reader->file().isCancelled()) return {};
    const int64_t end = startHundredths + lengthHundredths;

    // The frames from the start on are all seen or still to come, and none
    // at or after the end has been passed: read on from here.
    bool inPlace = m_positioned && startHundredths >= m_coveredFrom
                   && !(m_hasPrevious && compare(m_previousTimestamp, end) >= 0);
    if (inPlace && m_reader->frame()
        && compare(m_reader->frameTimestamp(), startHundredths - kSeekAheadHundredths) < 0)
        inPlace = false;
    if (!inPlace) seekTo(startHundredths);

    while (m_reader->frame() && compare(m_reader->frameTimestamp(), end) < 0) advance();
    if (m_reader->file().isCancelled()) return {};
    // The last frame passed is the latest before the end; it answers when
    // it is not before the start.
    if (!m_hasPrevious || compare(m_previousTimestamp, startHundredths) < 0) return {};
    return MediaOrientation::upright(m_reader->imageOf(m_previous.get()), m_rotation);
}

} // namespace platform::media
