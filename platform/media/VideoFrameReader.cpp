/*
 * Turns a stream's packets into frames and frames into pictures. `decodeNext` feeds the decoder
 * until a frame comes out and drains it when the packets end; `seek` resets that state, and
 * `decodeUntil` steps on from the key frame to the time wanted. Callers count time from the
 * medium's start, so the container's start offset is added when seeking and subtracted when a
 * frame's time is read. All conversions share one cached scaler, and `imageAt` runs the whole
 * chain for a single picture.
 */
#include "platform/media/VideoFrameReader.h"

#include "platform/media/MediaError.h"
#include "platform/media/MediaOrientation.h"

#include <cmath>

namespace platform::media {

VideoFrameReader::~VideoFrameReader() = default;

MediaResult<std::unique_ptr<VideoFrameReader>> VideoFrameReader::create(std::unique_ptr<MediaFile> file, int threads)
{
    if (!file || !file->hasVideo())
        return mediaError(MediaErrorCode::NoVideoTrack, QStringLiteral("no video track"));
    std::unique_ptr<VideoFrameReader> reader(new VideoFrameReader);
    // Points into the file object, which stays at its address when the owning pointer is moved
    // into the reader below.
    reader->m_stream = file->videoStream();
    const AVCodec *decoder = avcodec_find_decoder(reader->m_stream->codecpar->codec_id);
    if (!decoder) return mediaError(MediaErrorCode::DecodeFailed, QStringLiteral("no decoder for the video"));
    reader->m_codec.reset(avcodec_alloc_context3(decoder));
    reader->m_frame = makeFrame();
    reader->m_packet = makePacket();
    if (!reader->m_codec || !reader->m_frame || !reader->m_packet)
        return mediaError(MediaErrorCode::DecodeFailed, QStringLiteral("out of memory"));
    int status = avcodec_parameters_to_context(reader->m_codec.get(), reader->m_stream->codecpar);
    if (status >= 0) {
        reader->m_codec->thread_count = std::max(0, threads);
        reader->m_codec->pkt_timebase = reader->m_stream->time_base;
        status = avcodec_open2(reader->m_codec.get(), decoder, nullptr);
    }
    if (status < 0) return mediaError(MediaErrorCode::DecodeFailed, QStringLiteral("cannot open the video decoder"), status);
    reader->m_file = std::move(file);
    return reader;
}

bool VideoFrameReader::seek(double seconds)
{
    AVFormatContext *format = m_file->format();
    const double start = format->start_time != AV_NOPTS_VALUE ? double(format->start_time) / AV_TIME_BASE : 0.0;
    // Rounded down so the target is never later than asked. With a start of 0.5 s and ticks of
    // 1/1000 s, 2.5 s becomes tick 3000.
    const int64_t target = static_cast<int64_t>(std::floor((std::max(seconds, 0.0) + start) / av_q2d(m_stream->time_base)));
    const int status = av_seek_frame(format, m_stream->index, target, AVSEEK_FLAG_BACKWARD);
    if (status < 0) return false;
    // Drops frames and references from the old position, and lets a decoder that was already
    // drained take packets again. After a failed seek the decoder and flags stay as they were.
    avcodec_flush_buffers(m_codec.get());
    m_hasFrame = false;
    m_draining = false;
    m_finished = false;
    return true;
}

bool VideoFrameReader::decodeNext()
{
    // Stays set after the end, an error or a cancel, until a successful `seek` clears it.
    if (m_finished) return false;
    AVCodecContext *codec = m_codec.get();
    while (!m_file->isCancelled()) {
        const int received = avcodec_receive_frame(codec, m_frame.get());
        if (received == 0) {
            m_hasFrame = true;
            return true;
        }
        // EAGAIN asks for another packet; any other status ends decoding, as does EAGAIN once
        // draining has begun.
        if (received != AVERROR(EAGAIN) || m_draining) break;
        const int read = av_read_frame(m_file->format(), m_packet.get());
        if (read < 0) {
            // The end of the file, or a read error of a damaged one: hand
            // out what the decoder still holds.
            m_draining = true;
            // A null packet starts draining: the following receives return the frames held back
            // for reordering, then the end.
            avcodec_send_packet(codec, nullptr);
            continue;
        }
        if (m_packet->stream_index == m_stream->index)
            avcodec_send_packet(codec, m_packet.get()); // damaged packets are skipped
        av_packet_unref(m_packet.get());
    }
    m_finished = true;
    m_hasFrame = false;
    return false;
}

bool VideoFrameReader::decodeUntil(double seconds)
{
    const double rate = m_file->nominalFrameRate();
    // Half a frame allows for rounded timestamps: at 25 fps it is 0.02 s, so a request for 1.0 s
    // passes over the frame at 0.96 and takes the one at 1.0.
    const double slack = rate > 0 ? 0.5 / rate : 0.0;
    bool found = false;
    // Keep the last decoded frame current when the stream ends first.
    FramePtr last = makeFrame();
    bool haveLast = false;
    while (decodeNext()) {
        if (frameTime() >= seconds - slack) {
            found = true;
            break;
        }
        av_frame_unref(last.get());
        // Shares the frame's buffers without copying pixels. It is needed because the next receive
        // clears `m_frame` even when no frame follows.
        haveLast = av_frame_ref(last.get(), m_frame.get()) >= 0;
    }
    if (!found && haveLast) {
        av_frame_unref(m_frame.get());
        av_frame_move_ref(m_frame.get(), last.get());
        m_hasFrame = true;
    }
    return found;
}

// May be negative for a frame before the medium's start. 0 also stands for a frame without a known
// time.
int64_t VideoFrameReader::frameTimestamp() const
{
    if (!m_hasFrame) return 0;
    int64_t timestamp = m_frame->best_effort_timestamp;
    if (timestamp == AV_NOPTS_VALUE) timestamp = m_frame->pts;
    if (timestamp == AV_NOPTS_VALUE) return 0;
    const AVFormatContext *format = m_file->format();
    // The container's start is in microseconds and is brought to stream ticks first: 500000
    // becomes 500 at 1/1000 s, so a frame stamped 1500 reports 1000.
    if (format->start_time != AV_NOPTS_VALUE)
        timestamp -= av_rescale_q(format->start_time, AV_TIME_BASE_Q, m_stream->time_base);
    return timestamp;
}

double VideoFrameReader::frameTime() const
{
    return std::max(0.0, double(frameTimestamp()) * av_q2d(m_stream->time_base));
}

QImage VideoFrameReader::frameImage(QSize size)
{
    return m_hasFrame ? imageOf(m_frame.get(), size) : QImage();
}

QImage VideoFrameReader::imageOf(const AVFrame *frame, QSize size)
{
    QImage image;
    return convertInto(frame, image, QImage::Format_ARGB32, size) ? image : QImage();
}

bool VideoFrameReader::convertInto(const AVFrame *frame, QImage &image, QImage::Format format, QSize size)
{
    if (!frame || frame->width <= 0 || frame->height <= 0) return false;
    if (size.isEmpty()) size = QSize(frame->width, frame->height);
    // One smaller side is enough to choose area averaging, which takes in all the source pixels
    // where bicubic is meant for enlarging.
    const bool shrinking = size.width() < frame->width || size.height() < frame->height;
    const int method = shrinking ? SWS_AREA : SWS_BICUBIC;
    const bool argb = format == QImage::Format_ARGB32 || format == QImage::Format_ARGB32_Premultiplied;
    const AVPixelFormat target = argb ? AV_PIX_FMT_BGRA : AV_PIX_FMT_RGBA;
    // The call reuses the old context or frees it, so ownership is released to it and whatever it
    // returns is taken back.
    SwsContext *scale = sws_getCachedContext(m_scale.release(), frame->width, frame->height,
                                             static_cast<AVPixelFormat>(frame->format), size.width(), size.height(),
                                             target, method, nullptr, nullptr, nullptr);
    m_scale.reset(scale);
    if (!scale) return false;
    // A picture still shared (handed out earlier) gets memory of its own
    // instead of a copy of pixels that are about to be overwritten.
    if (image.size() != size || image.format() != format || !image.isDetached()) image = QImage(size, format);
    if (image.isNull()) return false;
    // `bits` would copy a shared picture; the check above has made sure this one is not shared.
    uint8_t *planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    int strides[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
    return sws_scale(scale, frame->data, frame->linesize, 0, frame->height, planes, strides) > 0;
}

MediaResult<QImage> VideoFrameReader::imageAt(const QString &path, double seconds, QSize maxSize)
{
    auto opened = MediaFile::open(path);
    if (!opened) return opened.error();
    auto created = create(opened.take(), 1);
    if (!created) return created.error();
    VideoFrameReader &reader = **created;
    // A failed seek is not an error here: decoding goes on from where the reader stands.
    if (seconds > 0) reader.seek(seconds);
    // The result is ignored because a stream that ends early still leaves its last frame current;
    // `hasFrame` decides.
    reader.decodeUntil(seconds);
    if (!reader.hasFrame()) return mediaError(MediaErrorCode::DecodeFailed, QStringLiteral("no frame decoded"));

    const int turn = reader.file().rotation();
    const bool quarter = turn == 90 || turn == -90;
    QSize upright = reader.file().displaySize();
    // Only ever shrinks. The minimum of 1 x 1 keeps a very thin picture from losing a side: 4000 x
    // 1 within 100 x 100 would otherwise get height 0.
    if (!maxSize.isEmpty() && (upright.width() > maxSize.width() || upright.height() > maxSize.height()))
        upright = upright.scaled(maxSize, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    // The frame is scaled as stored and turned afterwards, so a quarter turn swaps the sides: an
    // upright 270 x 480 is converted at 480 x 270.
    QImage image = reader.frameImage(quarter ? upright.transposed() : upright);
    if (image.isNull()) return mediaError(MediaErrorCode::DecodeFailed, QStringLiteral("cannot convert the frame"));
    return MediaOrientation::upright(image, turn);
}

} // namespace platform::media
