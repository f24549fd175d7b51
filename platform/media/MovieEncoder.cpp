/*
 * Encodes pictures into an H.264 QuickTime movie on two worker threads: append() queues pictures,
 * one thread converts them to 4:2:0 frames, and the other encodes and writes them. A fixed set of
 * frames circulates between spare and converted, so conversion waits when the encoder falls
 * behind. One mutex guards the queues, flags and failure, and one condition variable announces
 * their changes. The first failure sticks; finish() lets both stages drain and has the outcome
 * reported to its callback. Output goes to a temporary file that is renamed onto the target at the
 * very end.
 */
#include "platform/media/MovieEncoder.h"

#include "platform/media/MediaError.h"
#include "platform/media/MediaHandles.h"
#include "platform/media/PictureFrameConverter.h"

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
#include <vector>

namespace platform::media {

namespace {

struct DictionaryDeleter {
    void operator()(AVDictionary *dictionary) const { av_dict_free(&dictionary); }
};
using DictionaryPtr = std::unique_ptr<AVDictionary, DictionaryDeleter>;

struct Picture {
    QImage image;
    int64_t index = 0;
};

// 4:2:0 frames in flight between the two stages: one being converted, one
// being encoded, and room for the conversion to run a few frames ahead when
// x264 takes frames in bursts.
constexpr int kFramesInFlight = 6;

} // namespace

// Once the threads run, converter is used by the converting thread alone, and codec, muxer and
// packet by the encoding thread alone, so these need no lock. The containers, flags, done and
// failure are shared and do.
struct MovieEncoder::Private {
    ~Private();
    Error open(const QString &path, const Settings &settings);
    void convertPictures();
    void encodeFrames();
    bool hasFailed() const;
    Error send(AVFrame *frame);
    Error complete();
    void fail(const Error &failure);

    QSize size;
    // The limit behind isReadyForMoreMediaData(); append() does not check it, so callers ask
    // first.
    size_t queueLength = 8;
    QString path;
    QString temporary;
    bool renamed = false;
    OutputFormatPtr muxer;
    AVStream *stream = nullptr;
    CodecContextPtr codec;
    PictureFrameConverter converter;
    PacketPtr packet;

    mutable std::mutex lock;
    std::condition_variable changed;
    std::deque<Picture> queue;      // pictures waiting to be converted
    std::deque<FramePtr> converted; // frames waiting to be encoded, in order
    std::vector<FramePtr> spare;    // frames free to convert into
    bool allConverted = false;      // finishing, and every picture is converted
    bool finishing = false;
    bool abandoned = false;
    std::function<void(const Error &)> done;
    Error failure;
    std::thread converting;
    std::thread encoding;
};

// Gives up work not yet finished: abandoned makes each thread leave at its next wait, and pictures
// still queued are dropped.
MovieEncoder::Private::~Private()
{
    {
        std::lock_guard guard(lock);
        abandoned = true;
    }
    changed.notify_all();
    // The threads use the codec and muxer, so both must have ended before these are freed. Neither
    // is joinable when open() failed, as no thread was started.
    if (converting.joinable()) converting.join();
    if (encoding.joinable()) encoding.join();
    codec.reset();
    muxer.reset(); // closes the temporary file first
    if (!temporary.isEmpty() && !renamed) QFile::remove(temporary);
}

QSize MovieEncoder::encodableSize(QSize size)
{
    if (size.width() <= 0 || size.height() <= 0) return {};
    // 4:2:0 stores colour at half resolution in both directions, so odd sides are rounded up to
    // even: 641x479 becomes 642x480.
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
    // The threads start only after open() has succeeded. They hold a raw pointer to Private, which
    // outlives them because its destructor joins them.
    state->converting = std::thread([state] { state->convertPictures(); });
    state->encoding = std::thread([state] { state->encodeFrames(); });
    return encoder;
}

Error MovieEncoder::Private::open(const QString &target, const Settings &settings)
{
    quietLibraries();
    size = encodableSize(settings.size);
    if (size.isEmpty()) return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("the movie size is empty"));
    // Written as a negation so that NaN is refused too.
    if (!(settings.fps > 0)) return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("the frame rate is not positive"));
    queueLength = static_cast<size_t>(std::max(1, settings.queueLength));
    path = target;
    if (QFileInfo(target).isDir()) return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("a folder is at ") + target);

    const AVCodec *encoder = avcodec_find_encoder_by_name("libx264");
    if (!encoder) return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("no H.264 encoder"));
    codec.reset(avcodec_alloc_context3(encoder));
    packet = makePacket();
    if (!codec || !packet) return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("out of memory"));
    // The time base is the inverse of the rate, making one tick one frame: 25 fps gives the rate
    // 25/1 and ticks of 1/25 s.
    const AVRational rate = av_d2q(settings.fps, 1 << 20);
    codec->width = size.width();
    codec->height = size.height();
    codec->pix_fmt = AV_PIX_FMT_YUV420P;
    codec->time_base = av_inv_q(rate);
    codec->framerate = rate;
    codec->thread_count = 0;

    const QFileInfo info(target);
    // The temporary file sits in the target's own folder because rename() cannot move between file
    // systems. The random part keeps two encoders with the same target apart.
    temporary = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".")
                + QString::number(QRandomGenerator::global()->generate64(), 36) + QStringLiteral(".part");
    const QByteArray url = "file:" + QFile::encodeName(temporary);
    AVFormatContext *context = nullptr;
    // QuickTime whatever the extension says.
    int status = avformat_alloc_output_context2(&context, nullptr, "mov", url.constData());
    if (status < 0 || !context) return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("cannot make the movie"), status);
    muxer.reset(context);
    // The context frees this string itself, so it has to come from FFmpeg's allocator.
    context->protocol_whitelist = av_strdup("file");
    // Must be set before avcodec_open2, which then puts the stream headers into the codec's
    // extradata; avcodec_parameters_from_context copies them for the container.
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

    // All frame buffers are allocated up front and start out spare.
    for (int made = 0; made < kFramesInFlight; ++made) {
        FramePtr frame = makeFrame();
        if (!frame) return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("out of memory"));
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = size.width();
        frame->height = size.height();
        status = av_frame_get_buffer(frame.get(), 0);
        if (status < 0) return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("out of memory"), status);
        spare.push_back(std::move(frame));
    }
    return {};
}

bool MovieEncoder::Private::hasFailed() const
{
    std::lock_guard guard(lock);
    return !failure.isNull();
}

// The first stage: pictures into 4:2:0 frames, while the second encodes the
// frames before them.
void MovieEncoder::Private::convertPictures()
{
    for (;;) {
        Picture picture;
        FramePtr frame;
        {
            std::unique_lock guard(lock);
            // With pictures queued, this waits for a spare frame; with none, it waits for
            // finishing. Pictures appended before finish() are therefore still converted.
            changed.wait(guard, [this] { return abandoned || (queue.empty() ? finishing : !spare.empty()); });
            if (abandoned) return;
            if (queue.empty()) {
                allConverted = true;
                break;
            }
            picture = std::move(queue.front());
            queue.pop_front();
            frame = std::move(spare.back());
            spare.pop_back();
        }
        changed.notify_all();
        // What is queued after a failure is dropped.
        bool made = false;
        if (!hasFailed()) {
            // The encoder may still hold a reference to this frame's buffer from an earlier round;
            // av_frame_make_writable then gives the frame a new buffer, so the conversion cannot
            // overwrite a picture in use.
            made = av_frame_make_writable(frame.get()) >= 0 && converter.convert(picture.image, frame.get());
            if (!made) fail(mediaError(MediaErrorCode::WriteFailed, QStringLiteral("cannot convert the picture")));
        }
        {
            std::lock_guard guard(lock);
            frame->pts = picture.index;
            // An unconverted frame goes back to spare; otherwise each failure would shrink the
            // set, and the wait above could end up stuck.
            if (made) converted.push_back(std::move(frame));
            else spare.push_back(std::move(frame));
        }
        changed.notify_all();
    }
    changed.notify_all();
}

// The second stage: frames into the encoder and its packets into the movie;
// then the movie is completed and the end reported.
void MovieEncoder::Private::encodeFrames()
{
    for (;;) {
        FramePtr frame;
        {
            std::unique_lock guard(lock);
            changed.wait(guard, [this] { return abandoned || allConverted || !converted.empty(); });
            if (abandoned) return;
            // allConverted ends the wait but not the loop: frames still in converted are encoded
            // first.
            if (converted.empty()) break; // finishing with everything encoded
            frame = std::move(converted.front());
            converted.pop_front();
        }
        if (!hasFailed()) {
            const Error result = send(frame.get());
            if (!result.isNull()) fail(result);
        }
        {
            std::lock_guard guard(lock);
            spare.push_back(std::move(frame));
        }
        changed.notify_all();
    }
    Error result;
    {
        std::lock_guard guard(lock);
        result = failure;
    }
    // The movie is completed only if nothing failed before; otherwise the temporary file is left
    // for the destructor to remove.
    if (result.isNull()) result = complete();
    if (!result.isNull()) fail(result);
    std::function<void(const Error &)> callback;
    {
        std::lock_guard guard(lock);
        callback = std::move(done);
    }
    // Called on the encoding thread without the lock, so the callback may call error(). It must
    // not destroy the encoder, whose destructor joins this very thread.
    if (callback) callback(result);
}

// Keeps the first error, drops the queued pictures and returns waiting frames to spare. It takes
// the lock itself, so callers must not hold it: std::mutex is not recursive.
void MovieEncoder::Private::fail(const Error &error)
{
    {
        std::lock_guard guard(lock);
        if (failure.isNull()) failure = error;
        queue.clear();
        while (!converted.empty()) {
            spare.push_back(std::move(converted.front()));
            converted.pop_front();
        }
    }
    changed.notify_all();
}

// Feeds one frame, or null to flush, then writes out the packets that are ready. EAGAIN means the
// encoder wants more input, which is normal while it looks ahead; AVERROR_EOF ends a flush.
Error MovieEncoder::Private::send(AVFrame *picture)
{
    int status = avcodec_send_frame(codec.get(), picture);
    if (status < 0) return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("cannot encode a frame"), status);
    for (;;) {
        status = avcodec_receive_packet(codec.get(), packet.get());
        if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) return {};
        if (status < 0) return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("cannot encode a frame"), status);
        // Each frame lasts one tick of the codec's time base (1 / fps), the
        // last one too: the container takes the movie's length from it.
        if (packet->duration <= 0) packet->duration = 1;
        // The muxer may choose another time base when the header is written. From 1/25 to 1/12800,
        // for example, timestamp 3 becomes 1536.
        av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        status = av_interleaved_write_frame(muxer.get(), packet.get());
        if (status < 0) return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("cannot write to ") + path, status);
    }
}

// The order matters: the flush yields the last packets, the trailer describes them, and closing
// brings out late write errors before the rename. On failure up to that point the target stays as
// it was.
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

// Queues the picture without copying its pixels, as QImage shares them. Indexes should rise from
// call to call, since they become timestamps. A null picture fails the whole movie, and after a
// failure or finish() pictures are refused.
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

// Returns at once; done is called later from the encoding thread, with a null error on success. It
// is stored in the same locked step as finishing, so that thread cannot reach the end without
// seeing it.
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
