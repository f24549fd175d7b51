#pragma once
// Reads single frames of a medium's first video stream by media-time
// interval: the last frame whose presentation time lies in an interval given
// in whole hundredths of a second, turned upright.
//
// The decoder keeps its place between reads, so reads that move forward
// decode every frame once, and reads that ask again for the interval just
// read, or step back among the last few frames passed (as the export does
// at a clip's end), decode nothing; only a read further back, or more than
// two seconds ahead, seeks.
//
// One thread at a time; `cancel` may be called from any thread and makes
// the read in progress and every later read give no frame.

#include "platform/media/MediaResult.h"
#include "platform/media/VideoFrameReader.h"

#include <QtCore/QString>
#include <QtGui/QImage>

#include <cstdint>
#include <deque>
#include <memory>

namespace platform::media {

class VideoIntervalReader {
public:
    // Fails when there is no file, it cannot be read or has no video.
    static MediaResult<std::unique_ptr<VideoIntervalReader>> open(const QString &path);
    ~VideoIntervalReader();
    VideoIntervalReader(const VideoIntervalReader &) = delete;
    VideoIntervalReader &operator=(const VideoIntervalReader &) = delete;

    // The nominal frame rate of the video, 0 when unknown.
    double nominalFrameRate() const;

    // The last frame whose time t satisfies start <= t x 100 < start + length
    // (exact, in the stream's own time base), upright, as 32-bit BGRA; a
    // null picture when the interval holds no frame, `length` is not
    // positive, or after `cancel`.
    QImage lastFrameIn(int64_t startHundredths, int64_t lengthHundredths);

    void cancel();

    // How many times the reader has sought so far.
    int seekCount() const { return m_seekCount; }

private:
    struct Passed {
        FramePtr frame;
        int64_t timestamp = 0;
    };

    VideoIntervalReader() = default;
    // Compares a frame timestamp with a time in hundredths: <0, 0, >0.
    int compare(int64_t timestamp, int64_t hundredths) const;
    void seekTo(int64_t startHundredths);
    // Keeps the current frame as the last one passed and decodes the next.
    void advance();
    // The last frame passed whose time is below `end`, when it is not below
    // `start`; null when there is none.
    const Passed *lastPassedIn(int64_t start, int64_t end) const;

    std::unique_ptr<VideoFrameReader> m_reader;
    int m_rotation = 0;
    bool m_positioned = false;    // the reader has been placed by a seek
    int64_t m_coveredFrom = 0;    // every frame at or after this time (hundredths) is seen
    std::deque<Passed> m_passed;  // the last frames passed since the seek, oldest first
    int m_seekCount = 0;
};

} // namespace platform::media
