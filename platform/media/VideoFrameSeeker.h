#pragma once
// The frame of a medium's first video stream that is shown at a media
// time: the one with the largest presentation time at or before it (the
// first frame for a time before it), turned upright, as premultiplied RGBA.
//
// The seeker keeps its place: a time at or after the frame held and at most
// two seconds past the frame decoded last decodes forward from there (each
// frame once); a time behind the frame held, or further ahead, seeks to the
// key frame before it. Asking again for the same frame decodes and converts
// nothing.
//
// One thread at a time; `cancel` may be called from any thread and makes
// the move in progress end early (the frame held stays).

#include "platform/media/MediaHandles.h"
#include "platform/media/MediaResult.h"

#include <QtCore/QString>
#include <QtGui/QImage>

#include <memory>

namespace platform::media {

class VideoFrameReader;

class VideoFrameSeeker {
public:
    // Fails when there is no file, it cannot be read or has no video.
    // `threads` decoding threads (0 for as many as useful).
    static MediaResult<std::unique_ptr<VideoFrameSeeker>> open(const QString &path, int threads = 1);
    ~VideoFrameSeeker();
    VideoFrameSeeker(const VideoFrameSeeker &) = delete;
    VideoFrameSeeker &operator=(const VideoFrameSeeker &) = delete;

    // Holds the frame shown at `mediaTime` (s); false when no frame could
    // be decoded.
    bool moveTo(double mediaTime);
    bool hasFrame() const { return m_hasHeld; }
    // The held frame's presentation time (s from the medium's start).
    double frameTime() const { return m_heldTime; }
    // The held frame upright (RGBA8888, premultiplied); null without one.
    QImage image();

    void cancel();

private:
    VideoFrameSeeker() = default;
    void hold();
    void restartAt(double mediaTime);

    std::unique_ptr<VideoFrameReader> m_reader;
    int m_rotation = 0;
    FramePtr m_held;
    bool m_hasHeld = false;
    double m_heldTime = 0;
    // The held frame as stored (not turned), its memory reused frame after frame.
    QImage m_converted;
    bool m_imageCurrent = false;
};

} // namespace platform::media
