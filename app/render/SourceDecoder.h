#pragma once
// The export frame decoder of one clip: serves the clip's frames between two
// clip times at the export frame rate.
//
// A video clip's frames are read ahead on the decoder's own thread, at most
// 10 at a time, one for each export time from the start time on: the frame
// the preview shows at that time, the last one whose presentation time is
// at or before the clip's media time there (ClipMediaTime, with speed and
// reversal; past the end of the media its last frame), read by the same
// seeker as the preview's player. Export times are frame numbers over the
// frame rate, computed as the movie writer computes them, so a pick of a
// writer's time meets its own frame. A pick takes the buffered frame within
// half a frame interval of the time asked; frames more than two intervals
// older than it are dropped, which makes room for more. Frames come as
// premultiplied ARGB32. A picture clip is loaded and filtered once.
//
// Frames go through the filter given (the look pipeline) only when the clip
// allows filters and has a look or an adjustment; without a filter they are
// handed out as read.
//
// A clip whose file is missing, unreadable or holds no frame marks the
// decoder failed: reading stops and every pick reports a missing frame. A
// picture clip whose picture cannot be loaded is failed too (its picks
// answer none without the flag).
//
// Made, picked, cleaned and destroyed on the main thread. The clip's values
// are taken when the decoder is made.

#include <QtCore/QList>
#include <QtCore/QtGlobal>
#include <QtGui/QImage>

#include <memory>
#include <thread>

class OVSource;
class QObject;
class SourceFrameFilter;

class SourceDecoder {
public:
    static constexpr int kMaxBufferedFrames = 10;

    // `init`: a decoder serving no clip; every pick reports a missing frame.
    SourceDecoder();
    // A decoder of `source` at `fps` frames per second between
    // `videoStartTime` and `videoEndTime` (seconds from the clip's start on
    // its track); a video clip starts reading ahead at once.
    SourceDecoder(double fps, std::shared_ptr<OVSource> source, double videoStartTime, double videoEndTime,
                  std::shared_ptr<SourceFrameFilter> filter = nullptr);
    ~SourceDecoder();
    SourceDecoder(const SourceDecoder &) = delete;
    SourceDecoder &operator=(const SourceDecoder &) = delete;

    const std::shared_ptr<OVSource> &source() const { return m_source; }
    double fps() const { return m_fps; }
    double videoStartTime() const { return m_videoStartTime; }
    double videoEndTime() const { return m_videoEndTime; }
    qint64 orbitIndex() const { return m_orbitIndex; }
    // The track the decoder serves; stored for its owner.
    void setOrbitIndex(qint64 index) { m_orbitIndex = index; }

    // The clip's frame for project time `time`, filtered for `outputView`;
    // none with `*error` set when no buffered frame is near enough yet or
    // the filter gave none (or the decoder serves no clip or has failed).
    // A picture clip always answers its picture with `*error` clear (none
    // when it could not be loaded).
    QImage pickThumbnailAtTime(double time, bool *error, QObject *outputView);
    // The same; `force` is not used.
    QImage pickThumbnailAtTime(double time, bool *error, bool force, QObject *outputView);

    // Stops reading, drops the buffered frames and tells the filter the
    // clip is done (what it keeps for the clip may go).
    void clean();
    // Whether the frames handed out are opaque: a video clip's frames that
    // no filter touched.
    bool isOpaque() const { return m_isVideo && !(m_filter && wantsFilter()); }
    // The clip could not be read (see above).
    bool isFailed() const;
    // The project times of the buffered frames, oldest first.
    QList<double> bufferedFrameTimes() const;

    // The media time of clip time `clipTime` (seconds from the clip's start
    // on its track) for a clip with these values: the rule the preview and
    // the sound share (ClipMediaTime).
    static double mediaTime(double clipTime, double trimLocation, double duration, double speed, bool isRewind);

private:
    struct Reading;
    bool wantsFilter() const;

    std::shared_ptr<OVSource> m_source;
    std::shared_ptr<SourceFrameFilter> m_filter;
    double m_fps = 0;
    double m_videoStartTime = 0;
    double m_videoEndTime = 0;
    double m_speed = 1;
    qint64 m_orbitIndex = 0;
    bool m_isVideo = false;
    bool m_isPicture = false;
    bool m_pictureFailed = false;
    QImage m_image;
    std::shared_ptr<Reading> m_reading;
    std::thread m_thread;
};
