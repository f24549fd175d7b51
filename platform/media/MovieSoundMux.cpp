/*
 * Copies one movie's video packets into a new file while encoding a sound mix beside them, in a
 * single pass paced by the video. Before each video packet is written, `encodeUntil` brings the
 * sound to a little past that packet's time; after the last one the rest of the mix is encoded,
 * the encoder drained and the trailer written. Both streams pass through one muxer, which
 * interleaves them. The mix's own read position records how far the sound has come, and the job's
 * destructor deletes the output unless the final step marked it complete.
 */
#include "platform/media/MovieSoundMux.h"

#include "platform/media/AudioMix.h"
#include "platform/media/MediaError.h"
#include "platform/media/MediaFile.h"
#include "platform/media/MediaHandles.h"

#include <QtCore/QFile>

#include <algorithm>
#include <vector>

namespace platform::media {

namespace {

constexpr int kBitRate = 192000;
// Sound is written this far ahead of the video packet being copied.
constexpr double kLeadSeconds = 0.5;

// `av_dict_free` takes the address of a pointer and nulls it; the by-value parameter serves for
// that.
struct DictionaryDeleter {
    void operator()(AVDictionary *dictionary) const { av_dict_free(&dictionary); }
};
using DictionaryPtr = std::unique_ptr<AVDictionary, DictionaryDeleter>;

// One mux; every failure leaves through an error value, and the output is
// removed unless the work completed.
class Job {
public:
    // Opens nothing yet. The mix, the stop flag and the progress function are only referred to, so
    // they must outlive the job.
    Job(const QString &movie, AudioMix &mix, const QString &output, const std::atomic_bool *stop,
        const std::function<void(double)> &progress)
        : m_movie(movie), m_mix(mix), m_output(output), m_stop(stop), m_progress(progress)
    {
    }
    ~Job()
    {
        m_muxer.reset(); // closes the file first
        if (!m_complete) QFile::remove(m_output);
    }

    Error run();

private:
    bool stopped() const { return m_stop && m_stop->load(); }
    Error openInput();
    Error openOutput();
    // Encodes the mix up to `frames` frames from its start (all with -1).
    Error encodeUntil(qint64 frames);
    Error encode(AVFrame *frame);

    QString m_movie;
    // Reading advances the mix, so nothing else may read from it while the job runs.
    AudioMix &m_mix;
    QString m_output;
    const std::atomic_bool *m_stop;
    const std::function<void(double)> &m_progress;
    bool m_complete = false;

    std::unique_ptr<MediaFile> m_file;
    // Belongs to `m_file`, as the two output streams below belong to `m_muxer`; none is freed
    // here.
    AVStream *m_inVideo = nullptr;
    OutputFormatPtr m_muxer;
    AVStream *m_outVideo = nullptr;
    AVStream *m_outAudio = nullptr;
    CodecContextPtr m_encoder;
    FramePtr m_frame = makeFrame();
    // Holds encoded sound only. `run` keeps a separate packet for the video, because sound is
    // encoded while a video packet is waiting to be written.
    PacketPtr m_packet = makePacket();
    std::vector<float> m_mixed;
    // Counted in sample frames, which are the ticks of the encoder's time base.
    int64_t m_nextPts = 0;
};

Error Job::openInput()
{
    auto opened = MediaFile::open(m_movie);
    if (!opened)
        return opened.error();
    m_file = opened.take();
    if (!m_file->hasVideo())
        return mediaError(MediaErrorCode::NoVideoTrack, QStringLiteral("no video in ") + m_movie);
    m_inVideo = m_file->videoStream();
    return {};
}

// The order matters: the muxer is made first because its flags affect how the encoder is opened,
// the sound stream is described from the opened encoder, and the header comes last, once both
// streams are known.
Error Job::openOutput()
{
    const AVCodec *encoder = avcodec_find_encoder_by_name("aac");
    if (!encoder)
        return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("no AAC encoder"));
    m_encoder.reset(avcodec_alloc_context3(encoder));
    if (!m_encoder)
        return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("out of memory"));
    m_encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
    m_encoder->sample_rate = AudioMix::kSampleRate;
    m_encoder->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
    m_encoder->bit_rate = kBitRate;
    m_encoder->profile = FF_PROFILE_AAC_LOW;
    m_encoder->time_base = AVRational{1, AudioMix::kSampleRate};

    // The explicit protocol keeps a path containing a colon from being taken for some other
    // protocol's address.
    const QByteArray url = "file:" + QFile::encodeName(m_output);
    AVFormatContext *muxer = nullptr;
    int status = avformat_alloc_output_context2(&muxer, nullptr, "mov", url.constData());
    if (status < 0 || !muxer)
        return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("cannot make the output"), status);
    m_muxer.reset(muxer);
    // Such containers keep the codec's configuration in their header rather than in the packets.
    // The flag has an effect only if set before `avcodec_open2`.
    if (muxer->oformat->flags & AVFMT_GLOBALHEADER)
        m_encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    status = avcodec_open2(m_encoder.get(), encoder, nullptr);
    if (status < 0)
        return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("cannot open the AAC encoder"), status);

    m_outVideo = avformat_new_stream(muxer, nullptr);
    if (!m_outVideo)
        return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("out of memory"));
    status = avcodec_parameters_copy(m_outVideo->codecpar, m_inVideo->codecpar);
    if (status < 0)
        return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("cannot copy the video"), status);
    // The copied tag belongs to the input's container; zero lets the muxer choose the one for its
    // own format.
    m_outVideo->codecpar->codec_tag = 0;
    // Only a wish: `avformat_write_header` may choose another time base, which is why packets are
    // rescaled before writing even though the values are equal here.
    m_outVideo->time_base = m_inVideo->time_base;
    m_outVideo->avg_frame_rate = m_inVideo->avg_frame_rate;
    m_outVideo->r_frame_rate = m_inVideo->r_frame_rate;

    m_outAudio = avformat_new_stream(muxer, nullptr);
    if (!m_outAudio)
        return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("out of memory"));
    m_outAudio->time_base = m_encoder->time_base;
    status = avcodec_parameters_from_context(m_outAudio->codecpar, m_encoder.get());
    if (status < 0)
        return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("cannot set the sound stream"), status);

    AVDictionary *rawIo = nullptr;
    av_dict_set(&rawIo, "protocol_whitelist", "file", 0);
    status = avio_open2(&muxer->pb, url.constData(), AVIO_FLAG_WRITE, nullptr, &rawIo);
    // `avio_open2` replaces the dictionary with the options it did not use, so ownership is taken
    // after the call and before the status check.
    DictionaryPtr ioLeft(rawIo);
    if (status < 0)
        return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("cannot create ") + m_output, status);
    status = avformat_write_header(muxer, nullptr);
    if (status < 0)
        return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("cannot write the header"), status);
    return {};
}

// Sends one frame, or null to drain the encoder, and writes every packet that is ready. Emptying
// the encoder each time leaves it room for the next frame; one call may write no packet or
// several.
Error Job::encode(AVFrame *frame)
{
    int status = avcodec_send_frame(m_encoder.get(), frame);
    if (status < 0 && status != AVERROR_EOF)
        return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("cannot encode the sound"), status);
    while ((status = avcodec_receive_packet(m_encoder.get(), m_packet.get())) == 0) {
        // The encoder knows nothing of streams; left at its default of 0 the packet would be filed
        // under the video, which was added first.
        m_packet->stream_index = m_outAudio->index;
        av_packet_rescale_ts(m_packet.get(), m_encoder->time_base, m_outAudio->time_base);
        // Takes over the packet's data and leaves it blank, so it can be reused without an unref.
        status = av_interleaved_write_frame(m_muxer.get(), m_packet.get());
        if (status < 0)
            return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("cannot write the sound"), status);
    }
    // Both are normal ends: the encoder wants more input, or it has been drained.
    if (status != AVERROR(EAGAIN) && status != AVERROR_EOF)
        return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("cannot encode the sound"), status);
    return {};
}

// Does nothing when the mix is already past the target, so `run` can call it for every packet. It
// works in whole encoder frames and may overshoot: with full reads of 1024, a target of 24000 is
// reached after 24 reads, at 24576.
Error Job::encodeUntil(qint64 frames)
{
    const int frameSize = m_encoder->frame_size > 0 ? m_encoder->frame_size : 1024;
    const qint64 limit = frames < 0 ? m_mix.totalFrames() : std::min(frames, m_mix.totalFrames());
    while (m_mix.position() < limit) {
        if (stopped())
            return mediaError(MediaErrorCode::Cancelled, QStringLiteral("cancelled"));
        m_mixed.resize(size_t(frameSize) * AudioMix::kChannels);
        const qint64 got = m_mix.read(m_mixed.data(), frameSize);
        // Ends the loop even if the position stays short of the limit, which would otherwise
        // repeat forever.
        if (got <= 0)
            break;
        // The encoder may still hold the previous buffers, so each round gets new ones. The unref
        // also clears the format fields, hence their being set again.
        av_frame_unref(m_frame.get());
        m_frame->nb_samples = int(got);
        m_frame->format = m_encoder->sample_fmt;
        m_frame->sample_rate = m_encoder->sample_rate;
        av_channel_layout_copy(&m_frame->ch_layout, &m_encoder->ch_layout);
        int status = av_frame_get_buffer(m_frame.get(), 0);
        if (status < 0)
            return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("out of memory"), status);
        // The mix is interleaved but the encoder takes one plane per channel: frame 3 comes from
        // samples 6 and 7.
        auto *left = reinterpret_cast<float *>(m_frame->data[0]);
        auto *right = reinterpret_cast<float *>(m_frame->data[1]);
        for (qint64 i = 0; i < got; ++i) {
            left[i] = m_mixed[size_t(i) * 2];
            right[i] = m_mixed[size_t(i) * 2 + 1];
        }
        m_frame->pts = m_nextPts;
        m_nextPts += got;
        if (Error error = encode(m_frame.get()); !error.isNull())
            return error;
        if (m_progress && m_mix.totalFrames() > 0)
            m_progress(double(m_mix.position()) / double(m_mix.totalFrames()));
    }
    return {};
}

Error Job::run()
{
    if (Error error = openInput(); !error.isNull())
        return error;
    if (Error error = openOutput(); !error.isNull())
        return error;
    PacketPtr packet = makePacket();
    int status = 0;
    while ((status = av_read_frame(m_file->format(), packet.get())) >= 0) {
        if (packet->stream_index != m_inVideo->index) {
            av_packet_unref(packet.get());
            continue;
        }
        // Packets arrive in decode order, so the decode time rises steadily where the presentation
        // time may jump back and forth.
        const int64_t stamp = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
        const double seconds = stamp == AV_NOPTS_VALUE ? 0.0 : stamp * av_q2d(m_inVideo->time_base);
        // A packet at 2.0 s asks for sound up to 2.5 s, which is 120000 frames at 48 kHz.
        if (Error error = encodeUntil(qint64((seconds + kLeadSeconds) * AudioMix::kSampleRate)); !error.isNull())
            return error;
        // `encodeUntil` looks at the flag only while it has sound to encode; this covers packets
        // that need none, such as those after the mix has ended.
        if (stopped())
            return mediaError(MediaErrorCode::Cancelled, QStringLiteral("cancelled"));
        packet->stream_index = m_outVideo->index;
        av_packet_rescale_ts(packet.get(), m_inVideo->time_base, m_outVideo->time_base);
        // The byte position was that of the input file; -1 means unknown.
        packet->pos = -1;
        status = av_interleaved_write_frame(m_muxer.get(), packet.get());
        if (status < 0)
            return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("cannot write the video"), status);
    }
    // The loop ends on any negative status, and only the end of the file counts as success.
    if (status != AVERROR_EOF)
        return mediaError(MediaErrorCode::DecodeFailed, QStringLiteral("cannot read ") + m_movie, status);
    if (Error error = encodeUntil(-1); !error.isNull())
        return error;
    // The encoder holds back some sound; it has to come out before the trailer closes the movie.
    if (Error error = encode(nullptr); !error.isNull())
        return error;
    status = av_write_trailer(m_muxer.get());
    if (status < 0)
        return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("cannot finish ") + m_output, status);
    // Closing flushes the last bytes: a full disk shows here.
    status = avio_closep(&m_muxer->pb);
    m_muxer.reset();
    if (status < 0)
        return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("cannot write ") + m_output, status);
    if (stopped())
        return mediaError(MediaErrorCode::Cancelled, QStringLiteral("cancelled"));
    // From here on the destructor keeps the file; every earlier return leads to its removal.
    m_complete = true;
    return {};
}

} // namespace

Error MovieSoundMux::mux(const QString &moviePath, AudioMix &mix, const QString &outputPath,
                         const std::atomic_bool *stop, const std::function<void(double)> &progress)
{
    // The job is destroyed as this returns, so a failed output is already removed when the caller
    // sees the error.
    Job job(moviePath, mix, outputPath, stop, progress);
    return job.run();
}

} // namespace platform::media
