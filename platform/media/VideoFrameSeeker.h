#pragma once
// The frame of a medium's first video stream that is shown at a media
// time: the one with the largest presentation time at or before it (the
// first frame for a time before it), turned upright, as premultiplied RGBA
// (or premultiplied ARGB32, for a reader that composes with QPainter).
//
// The seeker keeps its place: a time at or after the frame held and at most
// two seconds past the frame decoded last decodes forward from there (each
// frame once); a time behind the frame held, or further ahead, seeks to the
// key frame before it. Asking again for the same frame decodes and converts
// nothing.
//
// Frames can be decoded ahead while nothing is asked (decodeAhead), so a
// player stepping forward finds the next frame already decoded, and
// converted at the size the picture was asked for last; a move takes them
// in order and a seek drops them.
//
// One thread at a time; `cancel` may be called from any thread and makes
// the move in progress end early (the frame held stays).
//
// The picture can be asked for smaller than the frame (a preview drawing it
// at a quarter of its pixels): converting scales it down in the same pass.

#include "platform/media/MediaHandles.h"
#include "platform/media/MediaResult.h"

#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <deque>
#include <memory>
#include <optional>

namespace platform::media {

class VideoFrameReader;

class VideoFrameSeeker {
public:
    // Fails when there is no file, it cannot be read or has no video.
    // `threads` decoding threads (0 for as many as useful).
    // Pictures come as `format`: Format_RGBA8888_Premultiplied or
    // Format_ARGB32_Premultiplied.
    static MediaResult<std::unique_ptr<VideoFrameSeeker>> open(
        const QString &path, int threads = 1, QImage::Format format = QImage::Format_RGBA8888_Premultiplied);
    ~VideoFrameSeeker();
    VideoFrameSeeker(const VideoFrameSeeker &) = delete;
    VideoFrameSeeker &operator=(const VideoFrameSeeker &) = delete;

    // Holds the frame shown at `mediaTime` (s); false when no frame could
    // be decoded.
    bool moveTo(double mediaTime);
    bool hasFrame() const { return m_hasHeld; }
    // Decodes one more frame past the held one, unless `frames` are decoded
    // ahead already; false when none was decoded (enough ahead, or the end).
    // Once an image was asked for, frames ahead are converted at its size
    // too, those decoded on the way to a frame asked for first.
    bool decodeAhead(int frames);
    // The frames decoded past the held one.
    int framesAhead() const { return int(m_upcoming.size()); }
    // The held frame's presentation time (s from the medium's start).
    double frameTime() const { return m_heldTime; }
    // The held frame upright (premultiplied, in the format opened with);
    // null without one.
    // With `fitInside` it is scaled down (never up), its aspect kept, by the
    // smallest scale in whole sixteenths at which it still fills that
    // upright size on one side: never drawn enlarged, and sizes that change
    // a little keep one picture size.
    QImage image(QSize fitInside = {});
    // The upright size image(fitInside) has; empty without a frame.
    QSize imageSize(QSize fitInside = {}) const;

    void cancel();

    // A picture image() handed out that the caller has let go of. Once
    // nothing else holds it, a later conversion at its size writes into its
    // memory instead of new memory (which costs a page fault every 4 KiB and
    // is cold in the caches). A few are kept; the oldest go first.
    void recycle(QImage picture);

private:
    VideoFrameSeeker() = default;
    struct Upcoming {
        FramePtr frame;
        double time = 0;
        // Converted ahead (as stored, not turned); null when not.
        QImage converted;
        // Converting it failed: it is converted when held, if at all.
        bool conversionFailed = false;
    };

    // Decodes the next frame onto the end of the upcoming ones.
    bool decodeNext();
    // Holds the first upcoming frame.
    void holdNext();
    // Converts an upcoming frame at the size of the last image asked for.
    void convertAhead(Upcoming &upcoming);
    bool turnsAQuarter() const;
    // The upright size of a stored frame of that size scaled to fit.
    QSize uprightSize(QSize stored, QSize fitInside) const;
    void restartAt(double mediaTime);
    // A recycled picture of that stored size nothing else holds; null when none.
    QImage reusablePicture(QSize stored);

    std::unique_ptr<VideoFrameReader> m_reader;
    // Decoded frames after the held one, in presentation order.
    std::deque<Upcoming> m_upcoming;
    int m_rotation = 0;
    QImage::Format m_format = QImage::Format_RGBA8888_Premultiplied;
    FramePtr m_held;
    bool m_hasHeld = false;
    double m_heldTime = 0;
    // The held frame as stored (not turned) at the size converted last, its
    // memory reused frame after frame.
    QImage m_converted;
    bool m_imageCurrent = false;
    // The size the picture was last asked to fit (frames decoded ahead are
    // converted for it); none before the first picture.
    std::optional<QSize> m_lastFit;
    // Pictures handed back by recycle(), oldest first.
    std::deque<QImage> m_recycled;
};

} // namespace platform::media
