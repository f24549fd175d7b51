#pragma once
// Decodes the frames of a medium's first video stream in presentation order
// and hands them out as 32-bit BGRA pictures (QImage::Format_ARGB32).
//
// Owns its MediaFile. One thread at a time; `file().cancel()` from another
// thread makes `decodeNext` return false before the next packet is read.

#include "platform/media/MediaFile.h"
#include "platform/media/MediaResult.h"

#include <QtCore/QSize>
#include <QtGui/QImage>

#include <memory>

namespace platform::media {

class VideoFrameReader {
public:
    // Fails when the file has no video stream or its decoder cannot be opened.
    // `threads` decoding threads, 0 for as many as useful (best for reading
    // many frames; one thread answers a single frame soonest).
    static MediaResult<std::unique_ptr<VideoFrameReader>> create(std::unique_ptr<MediaFile> file, int threads = 0);
    ~VideoFrameReader();
    VideoFrameReader(const VideoFrameReader &) = delete;
    VideoFrameReader &operator=(const VideoFrameReader &) = delete;

    MediaFile &file() { return *m_file; }

    // Positions the reader at the last key frame at or before `seconds` of
    // media time; the frames that follow start there.
    bool seek(double seconds);

    // Decodes the next frame; false at the end of the stream, after a
    // cancel, or when nothing more can be decoded.
    bool decodeNext();
    // Decodes until a frame whose time is at least `seconds` (less half a
    // frame) is current; false when the stream ends first (the last frame
    // decoded, if any, stays current).
    bool decodeUntil(double seconds);
    bool hasFrame() const { return m_hasFrame; }

    // The current frame's presentation time in seconds from the medium's start.
    double frameTime() const;
    // The same in ticks of `timeBase()`, for exact comparisons; 0 without a frame.
    int64_t frameTimestamp() const;
    AVRational timeBase() const { return m_stream->time_base; }
    // The current frame (null without one); valid until the next decode.
    const AVFrame *frame() const { return m_hasFrame ? m_frame.get() : nullptr; }
    // The current frame as it is stored (not turned), scaled to `size` or at
    // its own size when `size` is empty; a null picture without a frame.
    QImage frameImage(QSize size = {});
    // The same for a frame of this reader kept by the caller.
    QImage imageOf(const AVFrame *frame, QSize size = {});
    // Converts a frame of this reader into `image` (QImage::Format_ARGB32 or
    // its premultiplied form, or one of the RGBA8888 formats: video frames
    // are opaque, so straight
    // and premultiplied agree), reusing its memory when it already has that
    // size and format and is not shared, so a player converting every frame
    // allocates nothing; a picture still shared with a holder gets new memory
    // and the holder keeps its frame (nothing is copied).
    bool convertInto(const AVFrame *frame, QImage &image, QImage::Format format, QSize size = {});

    // The picture of the frame at `seconds` (the first frame at or after it,
    // else the last one), turned upright and scaled down to fit in `maxSize`
    // (kept as it is when `maxSize` is empty) with its aspect kept.
    static MediaResult<QImage> imageAt(const QString &path, double seconds, QSize maxSize = {});

private:
    VideoFrameReader() = default;

    std::unique_ptr<MediaFile> m_file;
    AVStream *m_stream = nullptr;
    CodecContextPtr m_codec;
    FramePtr m_frame;
    PacketPtr m_packet;
    ScaleContextPtr m_scale;
    bool m_hasFrame = false;
    bool m_draining = false;
    bool m_finished = false;
};

} // namespace platform::media
