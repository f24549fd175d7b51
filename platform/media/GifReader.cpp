/*
 * Reads a GIF's frame delays and, on request, its pictures in one pass over the packets. The
 * delays come from packet durations alone, so without pictures no decoder is opened. Decoded
 * frames go through one scaler context, shared across the loop, that converts them to QImage's
 * pixel layout.
 */
#include "platform/media/GifReader.h"

#include "platform/media/MediaError.h"
#include "platform/media/MediaFile.h"

namespace platform::media {

namespace {

// Returns a null image when the conversion fails; the caller still appends it, which keeps later
// pictures at their index.
QImage toImage(const AVFrame *frame, ScaleContextPtr &scale)
{
    // The call either returns the context it was given or frees it and makes another, so the smart
    // pointer has to give it up first. The size stays the same and only the pixel format changes.
    SwsContext *context = sws_getCachedContext(scale.release(), frame->width, frame->height,
                                               static_cast<AVPixelFormat>(frame->format), frame->width,
                                               frame->height, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
    scale.reset(context);
    if (!context) return {};
    QImage image(frame->width, frame->height, QImage::Format_ARGB32);
    if (image.isNull()) return {};
    uint8_t *planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    int strides[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
    if (sws_scale(context, frame->data, frame->linesize, 0, frame->height, planes, strides) <= 0) return {};
    return image;
}

} // namespace

MediaResult<GifAnimation> GifReader::read(const QString &path, bool decodeFrames)
{
    // FFmpeg's reading of the delays: a frame without a delay, or with one
    // under 0.02 s, is shown for 0.1 s (as browsers do), so an animation is
    // never of zero length.
    auto opened = MediaFile::open(path);
    if (!opened) return opened.error();
    // Refers to the object that `opened` owns, which must stay in scope until the end.
    MediaFile &file = **opened;
    AVFormatContext *format = file.format();
    if (!format->iformat || QByteArray(format->iformat->name) != "gif" || !file.hasVideo())
        return mediaError(MediaErrorCode::OpenFailed, QStringLiteral("not a GIF file: ") + path);
    AVStream *stream = file.videoStream();

    CodecContextPtr codec;
    if (decodeFrames) {
        const AVCodec *decoder = avcodec_find_decoder(stream->codecpar->codec_id);
        codec.reset(decoder ? avcodec_alloc_context3(decoder) : nullptr);
        if (!codec || avcodec_parameters_to_context(codec.get(), stream->codecpar) < 0
            || avcodec_open2(codec.get(), decoder, nullptr) < 0)
            return mediaError(MediaErrorCode::DecodeFailed, QStringLiteral("cannot open the GIF decoder"));
    }

    GifAnimation animation;
    PacketPtr packet = makePacket();
    FramePtr frame = makeFrame();
    ScaleContextPtr scale;
    const double unit = av_q2d(stream->time_base);
    auto takeFrames = [&] {
        while (avcodec_receive_frame(codec.get(), frame.get()) == 0) {
            animation.frames.append(toImage(frame.get(), scale));
            av_frame_unref(frame.get());
        }
    };
    while (av_read_frame(format, packet.get()) >= 0) {
        if (packet->stream_index == stream->index) {
            // Durations count in time base units: with a unit of 1/100 s, 10 becomes 0.1 s.
            animation.delays.push_back(packet->duration > 0 ? double(packet->duration) * unit : 0.0);
            if (codec && avcodec_send_packet(codec.get(), packet.get()) >= 0) takeFrames();
        }
        av_packet_unref(packet.get());
    }
    // A null packet brings out pictures the decoder still holds.
    if (codec && avcodec_send_packet(codec.get(), nullptr) >= 0) takeFrames();
    return animation;
}

} // namespace platform::media
