#include "platform/media/MovieEncoder.h"

#include "platform/media/MediaError.h"
#include "platform/media/MediaHandles.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>

extern "C" {
#include <libavutil/opt.h>
}

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

namespace platform::media {

namespace {

struct DictionaryDeleter {
    void operator()(AVDictionary *dictionary) const { av_dict_free(&dictionary); }
};
using DictionaryPtr = std::unique_ptr<AVDictionary, DictionaryDeleter>;

// Whether every pixel of a 32-bit ARGB picture is opaque.
bool isOpaque(const QImage &image)
{
    for (int row = 0; row < image.height(); ++row) {
        const QRgb *pixel = reinterpret_cast<const QRgb *>(image.constScanLine(row));
        QRgb all = 0xff000000u;
        for (int column = 0; column < image.width(); ++column) all &= pixel[column];
        if ((all & 0xff000000u) != 0xff000000u) return false;
    }
    return true;
}

struct Picture {
    QImage image;
    int64_t index = 0;
};

} // namespace

struct MovieEncoder::Private {
    ~Private();
    Error open(const QString &path, const Settings &settings);
    void run();
    Error encode(const Picture &picture);
    Error send(AVFrame *frame);
    Error complete();
    void fail(const Error &failure);

    QSize size;
    size_t queueLength = 8;
    QString path;
    QString temporary;
    bool renamed = false;
    OutputFormatPtr muxer;
    AVStream *stream = nullptr;
    CodecContextPtr codec;
    ScaleContextPtr scale;
    FramePtr frame;
    PacketPtr packet;

    mutable std::mutex lock;
    std::condition_variable changed;
    std::deque<Picture> queue;
    bool finishing = false;
    bool abandoned = false;
    std::function<void(const Error &)> done;
    Error failure;
    std::thread thread;
};

MovieEncoder::Private::~Private()
{
    {
        std::lock_guard guard(lock);
        abandoned = true;
    }
    changed.notify_all();
    if (thread.joinable()) thread.join();
    codec.reset();
    muxer.reset(); // closes the temporary file first
    if (!temporary.isEmpty() && !renamed) QFile::remove(temporary);
}

QSize MovieEncoder::encodableSize(QSize size)
{
    if (size.width() <= 0 || size.height() <= 0) return {};
    return QSize((size.width() + 1) & ~1, (size.height() + 1) & ~1);
}

MovieEncoder::MovieEncoder() : d(std::make_unique<Private>()) {}

MovieEncoder::~MovieEncoder() = default;

MediaResult<std::unique_ptr<MovieEncoder>> MovieEncoder::create(const QString &path, const Settings &settings)
{
    std::unique_ptr<MovieEncoder> encoder(new MovieEncoder);
    const Error failure = encoder->d->open(path, settings);
    if (!failure.isNull()) return failure;
    Private *state = encoder->d.get();
    state->thread = std::thread([state] { state->run(); });
    return encoder;
}

Error MovieEncoder::Private::open(const QString &target, const Settings &settings)
{
    quietLibraries();
    size = encodableSize(settings.size);
    if (size.isEmpty()) return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("the movie size is empty"));
    if (!(settings.fps > 0)) return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("the frame rate is not positive"));
    queueLength = static_cast<size_t>(std::max(1, settings.queueLength));
    path = target;
    if (QFileInfo(target).isDir()) return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("a folder is at ") + target);

    const AVCodec *encoder = avcodec_find_encoder_by_name("libx264");
    if (!encoder) return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("no H.264 encoder"));
    codec.reset(avcodec_alloc_context3(encoder));
    frame = makeFrame();
    packet = makePacket();
    if (!codec || !frame || !packet) return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("out of memory"));
    const AVRational rate = av_d2q(settings.fps, 1 << 20);
    codec->width = size.width();
    codec->height = size.height();
    codec->pix_fmt = AV_PIX_FMT_YUV420P;
    codec->time_base = av_inv_q(rate);
    codec->framerate = rate;
    codec->thread_count = 0;

    const QFileInfo info(target);
    temporary = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".")
                + QString::number(QRandomGenerator::global()->generate64(), 36) + QStringLiteral(".part");
    const QByteArray url = "file:" + QFile::encodeName(temporary);
    AVFormatContext *context = nullptr;
    // QuickTime whatever the extension says.
    int status = avformat_alloc_output_context2(&context, nullptr, "mov", url.constData());
    if (status < 0 || !context) return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("cannot make the movie"), status);
    muxer.reset(context);
    context->protocol_whitelist = av_strdup("file");
    if (context->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

    AVDictionary *rawOptions = nullptr;
    av_dict_set(&rawOptions, "preset", settings.preset.toUtf8().constData(), 0);
    av_dict_set(&rawOptions, "crf", QByteArray::number(settings.crf).constData(), 0);
    status = avcodec_open2(codec.get(), encoder, &rawOptions);
    DictionaryPtr leftOptions(rawOptions);
    if (status < 0) return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("cannot open the H.264 encoder"), status);

    stream = avformat_new_stream(context, nullptr);
    if (!stream) return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("out of memory"));
    stream->time_base = codec->time_base;
    status = avcodec_parameters_from_context(stream->codecpar, codec.get());
    if (status < 0) return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("cannot set the stream"), status);

    AVDictionary *rawIo = nullptr;
    av_dict_set(&rawIo, "protocol_whitelist", "file", 0);
    status = avio_open2(&context->pb, url.constData(), AVIO_FLAG_WRITE, nullptr, &rawIo);
    DictionaryPtr ioLeft(rawIo);
    if (status < 0) {
        temporary.clear(); // nothing was made
        return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("cannot create ") + target, status);
    }
    status = avformat_write_header(context, nullptr);
    if (status < 0) return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("cannot write the movie header"), status);

    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = size.width();
    frame->height = size.height();
    status = av_frame_get_buffer(frame.get(), 0);
    if (status < 0) return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("out of memory"), status);
    return {};
}

void MovieEncoder::Private::run()
{
    for (;;) {
        Picture picture;
        {
            std::unique_lock guard(lock);
            changed.wait(guard, [this] { return abandoned || finishing || !queue.empty(); });
            if (abandoned) return;
            if (queue.empty()) break; // finishing with everything encoded
            picture = std::move(queue.front());
            queue.pop_front();
        }
        changed.notify_all();
        const bool failed = [this] {
            std::lock_guard guard(lock);
            return !failure.isNull();
        }();
        if (failed) continue; // what is queued after a failure is dropped
        const Error result = encode(picture);
        if (!result.isNull()) fail(result);
    }
    Error result;
    {
        std::lock_guard guard(lock);
        result = failure;
    }
    if (result.isNull()) result = complete();
    if (!result.isNull()) fail(result);
    std::function<void(const Error &)> callback;
    {
        std::lock_guard guard(lock);
        callback = std::move(done);
    }
    if (callback) callback(result);
}

void MovieEncoder::Private::fail(const Error &error)
{
    {
        std::lock_guard guard(lock);
        if (failure.isNull()) failure = error;
        queue.clear();
    }
    changed.notify_all();
}

Error MovieEncoder::Private::encode(const Picture &picture)
{
    // Alpha is dropped: the colour is taken premultiplied, as over black
    // (opaque pictures, such as decoded video, are that already).
    QImage source = picture.image;
    const bool premultiplied = source.format() == QImage::Format_RGB32
                               || source.format() == QImage::Format_ARGB32_Premultiplied
                               || (source.format() == QImage::Format_ARGB32 && isOpaque(source));
    if (!premultiplied) source = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (source.isNull()) return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("cannot read the picture"));
    const bool stretching = source.size() != size;
    SwsContext *context = sws_getCachedContext(scale.release(), source.width(), source.height(), AV_PIX_FMT_BGR0,
                                               size.width(), size.height(), AV_PIX_FMT_YUV420P,
                                               stretching ? SWS_BICUBIC : SWS_BILINEAR, nullptr, nullptr, nullptr);
    scale.reset(context);
    if (!context) return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("cannot convert the picture"));
    int status = av_frame_make_writable(frame.get());
    if (status < 0) return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("out of memory"), status);
    const uint8_t *planes[4] = {source.constBits(), nullptr, nullptr, nullptr};
    const int strides[4] = {static_cast<int>(source.bytesPerLine()), 0, 0, 0};
    if (sws_scale(context, planes, strides, 0, source.height(), frame->data, frame->linesize) <= 0)
        return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("cannot convert the picture"));
    frame->pts = picture.index;
    return send(frame.get());
}

Error MovieEncoder::Private::send(AVFrame *picture)
{
    int status = avcodec_send_frame(codec.get(), picture);
    if (status < 0) return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("cannot encode a frame"), status);
    for (;;) {
        status = avcodec_receive_packet(codec.get(), packet.get());
        if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) return {};
        if (status < 0) return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("cannot encode a frame"), status);
        av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        status = av_interleaved_write_frame(muxer.get(), packet.get());
        if (status < 0) return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("cannot write to ") + path, status);
    }
}

Error MovieEncoder::Private::complete()
{
    Error flushed = send(nullptr);
    if (!flushed.isNull()) return flushed;
    int status = av_write_trailer(muxer.get());
    if (status < 0) return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("cannot complete ") + path, status);
    status = avio_closep(&muxer->pb);
    if (status < 0) return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("cannot complete ") + path, status);
    // rename() replaces the target in one step.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0)
        return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("cannot rename onto ") + path);
    renamed = true;
    return {};
}

QSize MovieEncoder::size() const
{
    return d->size;
}

bool MovieEncoder::isReadyForMoreMediaData() const
{
    std::lock_guard guard(d->lock);
    return d->failure.isNull() && !d->finishing && d->queue.size() < d->queueLength;
}

bool MovieEncoder::append(const QImage &picture, int64_t index)
{
    {
        std::lock_guard guard(d->lock);
        if (!d->failure.isNull() || d->finishing) return false;
        if (picture.isNull()) {
            d->failure = mediaError(MediaErrorCode::WriteFailed, QStringLiteral("an empty picture"));
            return false;
        }
        d->queue.push_back({picture, index});
    }
    d->changed.notify_all();
    return true;
}

void MovieEncoder::finish(std::function<void(const Error &)> done)
{
    {
        std::lock_guard guard(d->lock);
        d->done = std::move(done);
        d->finishing = true;
    }
    d->changed.notify_all();
}

Error MovieEncoder::error() const
{
    std::lock_guard guard(d->lock);
    return d->failure;
}

} // namespace platform::media
