/*
 * Ties each libav object to the call that frees it, so that an early return releases whatever was
 * made so far. Where FFmpeg's free functions take the address of a pointer and null it, they get
 * the deleter's own parameter, so only that copy is nulled. A null handle never reaches its
 * deleter, since unique_ptr skips it.
 */
#pragma once
// Owned FFmpeg handles: every libav object the media layer holds lives in
// a std::unique_ptr whose deleter is the matching libav free function.
// Only the media layer includes this header.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <memory>

namespace platform::media {

struct InputFormatDeleter {
    void operator()(AVFormatContext *context) const { avformat_close_input(&context); }
};
// Closes the output file before freeing the context, because avformat_free_context leaves pb open.
// avio_closep nulls pb, so a file already closed by its writer is not closed twice. Formats
// flagged AVFMT_NOFILE do not use pb for their output.
struct OutputFormatDeleter {
    void operator()(AVFormatContext *context) const
    {
        if (!context) return;
        if (context->pb && !(context->oformat->flags & AVFMT_NOFILE)) avio_closep(&context->pb);
        avformat_free_context(context);
    }
};
struct CodecContextDeleter {
    void operator()(AVCodecContext *context) const { avcodec_free_context(&context); }
};
struct FrameDeleter {
    void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};
struct PacketDeleter {
    void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};
struct ScaleContextDeleter {
    void operator()(SwsContext *context) const { sws_freeContext(context); }
};
struct ResampleContextDeleter {
    void operator()(SwrContext *context) const { swr_free(&context); }
};
struct AudioFifoDeleter {
    void operator()(AVAudioFifo *fifo) const { av_audio_fifo_free(fifo); }
};

using InputFormatPtr = std::unique_ptr<AVFormatContext, InputFormatDeleter>;
using OutputFormatPtr = std::unique_ptr<AVFormatContext, OutputFormatDeleter>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using ScaleContextPtr = std::unique_ptr<SwsContext, ScaleContextDeleter>;
using ResampleContextPtr = std::unique_ptr<SwrContext, ResampleContextDeleter>;
using AudioFifoPtr = std::unique_ptr<AVAudioFifo, AudioFifoDeleter>;

// The handle is empty when memory runs out, so callers must check it; a new frame has no pixel
// buffers yet.
inline FramePtr makeFrame() { return FramePtr(av_frame_alloc()); }
inline PacketPtr makePacket() { return PacketPtr(av_packet_alloc()); }

} // namespace platform::media
