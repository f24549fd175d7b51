/*
 * Turns the audio track of one file into AAC in a movie file, in a single pass run by a job object
 * that lives for one call. Packets are decoded, the frames are resampled to the encoder's format,
 * and the samples collect in a FIFO that cuts them into frames of the size the encoder wants. The
 * muxer writes the encoded packets to a hidden temporary file, which takes the target's name as
 * the last step. At the end of the input the stages must be flushed in the same order as the data
 * flows: decoder, resampler, FIFO, encoder, then the trailer.
 */
#include "platform/media/AudioTranscoder.h"

#include "platform/media/AudioDecoderOpening.h"
#include "platform/media/MediaError.h"
#include "platform/media/MediaFile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>

#include <cstdio>

namespace platform::media {

namespace {

constexpr int kBitRate = 128000; // a medium quality for speech and music

// av_dict_free() wants the address of the pointer, so the by-value parameter serves as the
// variable it clears.
struct DictionaryDeleter {
    void operator()(AVDictionary *dictionary) const { av_dict_free(&dictionary); }
};
using DictionaryPtr = std::unique_ptr<AVDictionary, DictionaryDeleter>;

// Returns the wanted rate when the encoder lists it or has no list, otherwise the nearest one.
// With 64000, 48000 and 44100 on offer, 50000 gives 48000, being 2000 away instead of 14000. On a
// tie the earlier entry stays, and a list holding only its terminating zero gives 44100.
int chooseSampleRate(const AVCodec *encoder, int wanted)
{
    const int *rates = encoder->supported_samplerates;
    if (!rates) return wanted;
    int best = 0;
    for (; *rates; ++rates) {
        if (*rates == wanted) return wanted;
        if (!best || std::abs(*rates - wanted) < std::abs(best - wanted)) best = *rates;
    }
    return best ? best : 44100;
}

// One transcoding job; every failure leaves through an error value and the
// destructor removes the temporary file unless it was renamed.
class Job {
public:
    Job(const QString &input, const QString &output, const std::atomic_bool *cancel)
        : m_input(input), m_output(output), m_cancel(cancel)
    {
    }
    ~Job()
    {
        // run() resets the muxer itself on success; this reset covers the paths that leave early.
        m_muxer.reset(); // closes the temporary file first
        if (!m_temporary.isEmpty() && !m_renamed) QFile::remove(m_temporary);
    }

    Error run();

private:
    bool cancelled() const { return m_cancel && m_cancel->load(); }
    Error openDecoder();
    Error openOutput();
    Error pushDecoded(const AVFrame *frame);
    Error encodeFromFifo(bool flushAll);
    Error encode(AVFrame *frame);
    Error decodeAll();

    QString m_input;
    QString m_output;
    // Borrowed and may be null, which means the job cannot be cancelled; the caller keeps it alive
    // for the whole run.
    const std::atomic_bool *m_cancel;
    QString m_temporary;
    bool m_renamed = false;

    std::unique_ptr<MediaFile> m_file;
    // Points into m_file, as m_outStream points into m_muxer; neither may be used once its owner
    // is reset.
    AVStream *m_inStream = nullptr;
    CodecContextPtr m_decoder;
    CodecContextPtr m_encoder;
    OutputFormatPtr m_muxer;
    AVStream *m_outStream = nullptr;
    ResampleContextPtr m_resample;
    AudioFifoPtr m_fifo;
    // Counts samples at the encoder's rate from 0, so timestamps have no gaps, whatever those of
    // the input were.
    int64_t m_nextPts = 0;
    int64_t m_samplesWritten = 0;
};

Error Job::openDecoder()
{
    auto opened = MediaFile::open(m_input);
    if (!opened) return opened.error();
    m_file = opened.take();
    auto decoder = openAudioDecoder(*m_file);
    if (!decoder) return decoder.error();
    m_inStream = m_file->audioStream();
    m_decoder = decoder.take();
    return {};
}

// Needs the opened decoder, whose rate and layout determine the encoder and the resampler. The
// steps depend on each other: the muxer's flags affect the encoder, the opened encoder fills in
// the stream's parameters, and the header needs both the stream and the open file.
Error Job::openOutput()
{
    const AVCodec *encoder = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!encoder) return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("no AAC encoder"));
    m_encoder.reset(avcodec_alloc_context3(encoder));
    if (!m_encoder) return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("out of memory"));
    m_encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
    m_encoder->sample_rate = chooseSampleRate(encoder, m_decoder->sample_rate);
    // Sound with more than two channels is mixed down to stereo by the resampler; a 5.1 track
    // comes out with 2 channels.
    if (m_decoder->ch_layout.nb_channels >= 2) m_encoder->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
    else m_encoder->ch_layout = AV_CHANNEL_LAYOUT_MONO;
    m_encoder->bit_rate = kBitRate;
    // One tick is one sample, which lets m_nextPts advance by plain sample counts.
    m_encoder->time_base = AVRational{1, m_encoder->sample_rate};

    const QByteArray finalName = QFile::encodeName(QFileInfo(m_output).fileName());
    // Guessed from the final name, since the temporary one ends in ".part" and would tell the
    // muxer nothing.
    const AVOutputFormat *container = av_guess_format(nullptr, finalName.constData(), nullptr);
    // Only the movie containers take AAC with their index at the front.
    const QByteArray containerName = container ? QByteArray(container->name) : QByteArray();
    if (!containerName.contains("mp4") && !containerName.contains("mov") && !containerName.contains("ipod"))
        container = av_guess_format("mp4", nullptr, nullptr);

    const QFileInfo target(m_output);
    // The same folder keeps the later rename within one file system, where it can replace the
    // target without copying. The random part keeps jobs for the same target apart.
    m_temporary = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".")
                  + QString::number(QRandomGenerator::global()->generate64(), 36) + QStringLiteral(".part");
    // The explicit "file:" prefix stops FFmpeg from reading a colon in the name as the end of a
    // protocol.
    const QByteArray url = "file:" + QFile::encodeName(m_temporary);
    AVFormatContext *muxer = nullptr;
    int status = avformat_alloc_output_context2(&muxer, container, nullptr, url.constData());
    if (status < 0 || !muxer) return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("cannot make the output"), status);
    m_muxer.reset(muxer);
    // The context frees this string with itself, so it must come from FFmpeg's allocator.
    muxer->protocol_whitelist = av_strdup("file"); // also for the faststart pass
    // Must be set before avcodec_open2(): the encoder then puts its configuration in extradata,
    // which is copied to the stream's parameters below, and not into the packets.
    if (muxer->oformat->flags & AVFMT_GLOBALHEADER) m_encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

    status = avcodec_open2(m_encoder.get(), encoder, nullptr);
    if (status < 0) return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("cannot open the AAC encoder"), status);
    m_outStream = avformat_new_stream(muxer, nullptr);
    if (!m_outStream) return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("out of memory"));
    m_outStream->time_base = m_encoder->time_base;
    status = avcodec_parameters_from_context(m_outStream->codecpar, m_encoder.get());
    if (status < 0) return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("cannot set the stream"), status);

    AVDictionary *rawIo = nullptr;
    av_dict_set(&rawIo, "protocol_whitelist", "file", 0);
    status = avio_open2(&muxer->pb, url.constData(), AVIO_FLAG_WRITE, nullptr, &rawIo);
    // The call swaps the dictionary for one with the options it did not use, so ownership is taken
    // only afterwards, and before the status check can return.
    DictionaryPtr ioLeft(rawIo);
    if (status < 0) return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("cannot create ") + m_temporary, status);

    AVDictionary *rawMux = nullptr;
    av_dict_set(&rawMux, "movflags", "+faststart", 0);
    status = avformat_write_header(muxer, &rawMux);
    DictionaryPtr muxLeft(rawMux);
    if (status < 0) return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("cannot write the header"), status);

    SwrContext *resample = nullptr;
    status = swr_alloc_set_opts2(&resample, &m_encoder->ch_layout, m_encoder->sample_fmt, m_encoder->sample_rate,
                                 &m_decoder->ch_layout, m_decoder->sample_fmt, m_decoder->sample_rate, 0, nullptr);
    m_resample.reset(resample);
    if (status < 0 || (status = swr_init(resample)) < 0)
        return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("cannot convert the audio"), status);
    // 4096 is only the starting size; the FIFO grows when more is written.
    m_fifo.reset(av_audio_fifo_alloc(m_encoder->sample_fmt, m_encoder->ch_layout.nb_channels, 4096));
    if (!m_fifo) return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("out of memory"));
    return {};
}

// Converts one decoded frame and appends the result to the FIFO. The resampler may hold samples
// back, so the output count need not match the input.
Error Job::pushDecoded(const AVFrame *frame)
{
    // A null frame drains the resampler.
    const int inSamples = frame ? frame->nb_samples : 0;
    // An upper bound that includes samples still held in the resampler; zero means there is
    // nothing to convert or drain.
    const int outCapacity = swr_get_out_samples(m_resample.get(), inSamples);
    if (outCapacity <= 0) return {};
    uint8_t **buffers = nullptr;
    int status = av_samples_alloc_array_and_samples(&buffers, nullptr, m_encoder->ch_layout.nb_channels, outCapacity,
                                                    m_encoder->sample_fmt, 0);
    if (status < 0) return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("out of memory"), status);
    const int converted = swr_convert(m_resample.get(), buffers, outCapacity,
                                      frame ? const_cast<const uint8_t **>(frame->extended_data) : nullptr, inSamples);
    if (converted > 0) status = av_audio_fifo_write(m_fifo.get(), reinterpret_cast<void **>(buffers), converted);
    // The samples of all planes share one block that starts at buffers[0], so two frees release
    // everything. They come before the error check so that a failure leaks nothing.
    av_freep(&buffers[0]);
    av_freep(&buffers);
    if (converted < 0 || status < 0)
        return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("cannot convert the audio"), converted < 0 ? converted : status);
    return {};
}

// Sends one frame and writes out every packet that is ready; a null frame flushes the encoder,
// after which it takes no more frames.
Error Job::encode(AVFrame *frame)
{
    int status = avcodec_send_frame(m_encoder.get(), frame);
    if (status < 0 && status != AVERROR_EOF)
        return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("cannot encode"), status);
    PacketPtr packet = makePacket();
    while ((status = avcodec_receive_packet(m_encoder.get(), packet.get())) == 0) {
        packet->stream_index = m_outStream->index;
        // Writing the header may have changed the stream's time base, so the encoder's ticks
        // cannot be used as they are.
        av_packet_rescale_ts(packet.get(), m_encoder->time_base, m_outStream->time_base);
        // Takes over the packet's reference and leaves it blank for the next receive.
        status = av_interleaved_write_frame(m_muxer.get(), packet.get());
        if (status < 0) return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("cannot write"), status);
    }
    if (status != AVERROR(EAGAIN) && status != AVERROR_EOF)
        return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("cannot encode"), status);
    return {};
}

// Cuts the FIFO into encoder frames. With a frame size of 1024 and 2500 samples waiting, two
// frames go out at pts 0 and 1024 and 452 samples stay; only flushAll sends those, as a short last
// frame at pts 2048.
Error Job::encodeFromFifo(bool flushAll)
{
    const int frameSize = m_encoder->frame_size > 0 ? m_encoder->frame_size : 1024;
    FramePtr frame = makeFrame();
    while (av_audio_fifo_size(m_fifo.get()) >= frameSize || (flushAll && av_audio_fifo_size(m_fifo.get()) > 0)) {
        const int count = std::min(frameSize, av_audio_fifo_size(m_fifo.get()));
        // The encoder may still refer to the previous buffer, so each round lets go of it and
        // allocates a new one.
        av_frame_unref(frame.get());
        frame->nb_samples = count;
        frame->format = m_encoder->sample_fmt;
        frame->sample_rate = m_encoder->sample_rate;
        av_channel_layout_copy(&frame->ch_layout, &m_encoder->ch_layout);
        int status = av_frame_get_buffer(frame.get(), 0);
        if (status < 0) return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("out of memory"), status);
        if (av_audio_fifo_read(m_fifo.get(), reinterpret_cast<void **>(frame->data), count) < count)
            return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("cannot buffer the audio"));
        frame->pts = m_nextPts;
        m_nextPts += count;
        m_samplesWritten += count;
        if (Error error = encode(frame.get()); !error.isNull()) return error;
    }
    return {};
}

Error Job::decodeAll()
{
    PacketPtr packet = makePacket();
    FramePtr frame = makeFrame();
    auto drainDecoder = [&]() -> Error {
        while (avcodec_receive_frame(m_decoder.get(), frame.get()) == 0) {
            Error error = pushDecoded(frame.get());
            av_frame_unref(frame.get());
            if (error.isNull()) error = encodeFromFifo(false);
            if (!error.isNull()) return error;
        }
        return {};
    };
    // A read error of a damaged file ends the input like its end would.
    while (av_read_frame(m_file->format(), packet.get()) >= 0) {
        if (cancelled()) return mediaError(MediaErrorCode::Cancelled, QStringLiteral("cancelled"));
        // A packet the decoder refuses is skipped, so a damaged spot does not end the job.
        if (packet->stream_index == m_inStream->index && avcodec_send_packet(m_decoder.get(), packet.get()) >= 0) {
            if (Error error = drainDecoder(); !error.isNull()) return error;
        }
        av_packet_unref(packet.get());
    }
    // A null packet makes the decoder hand out the frames it has delayed.
    avcodec_send_packet(m_decoder.get(), nullptr);
    if (Error error = drainDecoder(); !error.isNull()) return error;
    if (Error error = pushDecoded(nullptr); !error.isNull()) return error;
    return encodeFromFifo(true);
}

Error Job::run()
{
    if (Error error = openDecoder(); !error.isNull()) return error;
    if (!QFileInfo(QFileInfo(m_output).absolutePath()).isDir())
        return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("no folder for ") + m_output);
    if (Error error = openOutput(); !error.isNull()) return error;
    if (Error error = decodeAll(); !error.isNull()) return error;
    // Checked before the encoder is flushed and the trailer written, so an input that yields no
    // samples never replaces the target.
    if (m_samplesWritten == 0) return mediaError(MediaErrorCode::DecodeFailed, QStringLiteral("no audio decoded"));
    if (Error error = encode(nullptr); !error.isNull()) return error;
    int status = av_write_trailer(m_muxer.get());
    if (status < 0) return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("cannot finish the file"), status);
    // Closes the file before it is renamed.
    m_muxer.reset();
    // The last chance to cancel; flushing and the trailer do not look at the flag.
    if (cancelled()) return mediaError(MediaErrorCode::Cancelled, QStringLiteral("cancelled"));
    // rename() replaces the target in one step.
    if (std::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(m_output).constData()) != 0)
        return mediaError(MediaErrorCode::WriteFailed, QStringLiteral("cannot rename onto ") + m_output);
    m_renamed = true;
    return {};
}

} // namespace

Error AudioTranscoder::transcodeToAac(const QString &inputPath, const QString &outputPath,
                                      const std::atomic_bool *cancel)
{
    Job job(inputPath, outputPath, cancel);
    return job.run();
}

} // namespace platform::media
