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
// Frames passed that are kept for reads stepping back: the export reads
// two frame intervals back at a clip's end.
constexpr size_t kKeptFrames = 4;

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
    ++m_seekCount;
    m_positioned = true;
    m_coveredFrom = startHundredths;
    m_passed.clear();
    m_reader->decodeNext();
}

void VideoIntervalReader::advance()
{
    Passed passed;
    if (m_passed.size() >= kKeptFrames) {
        passed.frame = std::move(m_passed.front().frame);
        m_passed.pop_front();
        av_frame_unref(passed.frame.get());
    } else {
        passed.frame = makeFrame();
    }
    // A frame that cannot be kept breaks the run of frames passed.
    if (passed.frame && av_frame_ref(passed.frame.get(), m_reader->frame()) >= 0) {
        passed.timestamp = m_reader->frameTimestamp();
        m_passed.push_back(std::move(passed));
    } else {
        m_passed.clear();
    }
    m_reader->decodeNext();
}

const VideoIntervalReader::Passed *VideoIntervalReader::lastPassedIn(int64_t start, int64_t end) const
{
    for (auto it = m_passed.rbegin(); it != m_passed.rend(); ++it) {
        if (compare(it->timestamp, end) >= 0) continue;
        return compare(it->timestamp, start) >= 0 ? &*it : nullptr;
    }
    return nullptr;
}

QImage VideoIntervalReader::lastFrameIn(int64_t startHundredths, int64_t lengthHundredths)
{
    if (lengthHundredths <= 0 || m_reader->file().isCancelled()) return {};
    const int64_t end = startHundredths + lengthHundredths;

    const bool passedEnd = !m_passed.empty() && compare(m_passed.back().timestamp, end) >= 0;
    // Every frame of the interval is among the frames kept: the oldest kept
    // lies before it and the reader has passed its end.
    const bool kept = m_positioned && passedEnd && compare(m_passed.front().timestamp, startHundredths) < 0;
    if (!kept) {
        // The frames from the start on are all seen or still to come, and
        // none at or after the end has been passed: read on from here.
        bool inPlace = m_positioned && startHundredths >= m_coveredFrom && !passedEnd;
        if (inPlace && m_reader->frame()
            && compare(m_reader->frameTimestamp(), startHundredths - kSeekAheadHundredths) < 0)
            inPlace = false;
        if (!inPlace) seekTo(startHundredths);
        while (m_reader->frame() && compare(m_reader->frameTimestamp(), end) < 0) advance();
    }
    if (m_reader->file().isCancelled()) return {};
    // The latest frame passed before the end answers when it is not before the start.
    const Passed *answer = lastPassedIn(startHundredths, end);
    return answer ? MediaOrientation::upright(m_reader->imageOf(answer->frame.get()), m_rotation) : QImage();
}

} // namespace platform::media
