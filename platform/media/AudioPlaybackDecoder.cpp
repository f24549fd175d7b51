/*
 * Turns the sound of a media file into interleaved float frames at a chosen rate, channel count
 * and tempo, from a given media time on. Opening builds the chain in order (file, decoder,
 * resampler, tempo graph) and then seeks. Reading pulls: it repeats step until the FIFO holds
 * enough, and each step sends a packet through decoding, trimming, resampling and, when the tempo
 * is not 1, the filter graph. The stages share one State, whose finished flag ends the pulling at
 * the end of the sound or after a failure.
 */
#include "platform/media/AudioPlaybackDecoder.h"

#include "platform/media/AudioDecoderOpening.h"
#include "platform/media/MediaError.h"
#include "platform/media/MediaFile.h"
#include "platform/media/MediaHandles.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

#include <QtCore/QStringList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace platform::media {

namespace {

// Freeing the graph also frees the filters in it, so pointers to them are only borrowed.
struct FilterGraphDeleter {
    void operator()(AVFilterGraph *graph) const { avfilter_graph_free(&graph); }
};
using FilterGraphPtr = std::unique_ptr<AVFilterGraph, FilterGraphDeleter>;

// Frees the whole linked list together with the names in it.
struct FilterInOutDeleter {
    void operator()(AVFilterInOut *inOut) const { avfilter_inout_free(&inOut); }
};
using FilterInOutPtr = std::unique_ptr<AVFilterInOut, FilterInOutDeleter>;

// Each atempo stage is kept within these limits: the filter refuses less than 0.5, and above 2 it
// skips samples instead of blending them.
constexpr double kMinStage = 0.5;
constexpr double kMaxStage = 2.0;
constexpr double kPreRollSeconds = 0.2;

QString layoutName(const AVChannelLayout &layout)
{
    char name[128] = {};
    av_channel_layout_describe(&layout, name, sizeof name);
    return QString::fromLatin1(name);
}

} // namespace

struct AudioPlaybackDecoder::State {
    std::unique_ptr<MediaFile> file;
    // Points into the opened file and is valid only as long as that is.
    AVStream *stream = nullptr;
    CodecContextPtr decoder;
    ResampleContextPtr resample;
    AVChannelLayout outLayout{};
    FilterGraphPtr graph; // none at tempo 1
    // Source and sink belong to the graph and stay null without one.
    AVFilterContext *graphSource = nullptr;
    AVFilterContext *graphSink = nullptr;
    // Holds converted frames until they are read. One step may produce more than a read asks for,
    // and the surplus waits here for the next.
    AudioFifoPtr fifo;
    PacketPtr packet = makePacket();
    FramePtr decoded = makeFrame();
    FramePtr filtered = makeFrame();
    // Samples before this media time are dropped; -inf once the first
    // sample after it has passed.
    double skipUntil = 0;
    // Media time after the last decoded frame, for frames without a time.
    double nextFrameTime = 0;
    // Frames sent to the graph so far, which is also the next frame's time, as the graph's time
    // base is one frame.
    int64_t graphPts = 0;
    // Set once the file is read and the decoder drained; the resampler and graph are still to be
    // emptied by the next step.
    bool inputEnded = false;
    // Nothing more will enter the FIFO, though frames may still be waiting in it.
    bool finished = false;

    // A plain FFmpeg struct with no owning wrapper, so it is released by hand.
    ~State() { av_channel_layout_uninit(&outLayout); }

    Error openDecoder();
    Error openConversion(const Format &format);
    Error openTempo(const Format &format, double tempo);
    // Decodes one more packet (or drains at the end); sets `finished` when
    // nothing more will come.
    void step(const Format &format);
    void takeDecoded(const Format &format);
    void convert(const AVFrame *frame, int skip, const Format &format);
    void deliver(AVFrame *frame);
    void drainGraph();
};

Error AudioPlaybackDecoder::State::openDecoder()
{
    auto opened = openAudioDecoder(*file);
    if (!opened) return opened.error();
    stream = file->audioStream();
    decoder = opened.take();
    return {};
}

Error AudioPlaybackDecoder::State::openConversion(const Format &format)
{
    av_channel_layout_default(&outLayout, format.channels);
    SwrContext *context = nullptr;
    int status = swr_alloc_set_opts2(&context, &outLayout, AV_SAMPLE_FMT_FLT, format.sampleRate, &decoder->ch_layout,
                                     decoder->sample_fmt, decoder->sample_rate, 0, nullptr);
    // Ownership is taken before the status is checked, so the error return below releases the
    // context too.
    resample.reset(context);
    // A mono sound plays at full level on every channel, as players do,
    // rather than as a centre channel lowered by 3 dB.
    if (status >= 0 && decoder->ch_layout.nb_channels == 1) {
        // One weight per output channel for the single input channel: for stereo, two weights of
        // 1. The matrix has to be set before swr_init, which otherwise works out its own.
        const std::vector<double> everyChannel(size_t(format.channels), 1.0);
        status = swr_set_matrix(context, everyChannel.data(), 1);
    }
    if (status < 0 || (status = swr_init(context)) < 0)
        return mediaError(MediaErrorCode::DecodeFailed, QStringLiteral("cannot convert the audio"), status);
    // Room for a quarter of a second to begin with, 12000 frames at 48000; writing enlarges it
    // when needed.
    fifo.reset(av_audio_fifo_alloc(AV_SAMPLE_FMT_FLT, format.channels, format.sampleRate / 4));
    if (!fifo) return mediaError(MediaErrorCode::DecodeFailed, QStringLiteral("out of memory"));
    return {};
}

// Builds source, atempo stages, format and sink as one graph. It needs the output layout, so
// openConversion must have run before.
Error AudioPlaybackDecoder::State::openTempo(const Format &format, double tempo)
{
    const QString chain = tempoFilterChain(tempo);
    // At tempo 1 there is no chain; the graph stays null and convert writes straight to the FIFO.
    if (chain.isEmpty()) return {};
    graph.reset(avfilter_graph_alloc());
    if (!graph) return mediaError(MediaErrorCode::DecodeFailed, QStringLiteral("out of memory"));
    // Keeps the graph from starting worker threads of its own.
    graph->nb_threads = 1;
    const QString layout = layoutName(outLayout);
    const QByteArray sourceArgs = QStringLiteral("sample_rate=%1:sample_fmt=flt:channel_layout=%2:time_base=1/%1")
                                      .arg(format.sampleRate)
                                      .arg(layout)
                                      .toLatin1();
    int status = avfilter_graph_create_filter(&graphSource, avfilter_get_by_name("abuffer"), "in", sourceArgs.constData(),
                                              nullptr, graph.get());
    if (status >= 0)
        status = avfilter_graph_create_filter(&graphSink, avfilter_get_by_name("abuffersink"), "out", nullptr, nullptr,
                                              graph.get());
    if (status < 0) return mediaError(MediaErrorCode::DecodeFailed, QStringLiteral("cannot make the tempo filter"), status);

    // The stages keep the pitch; the closing format keeps what comes out
    // exactly what went in.
    const QByteArray description = (chain + QStringLiteral(",aformat=sample_fmts=flt:sample_rates=%1:channel_layouts=%2")
                                                .arg(format.sampleRate)
                                                .arg(layout))
                                       .toLatin1();
    // The names are seen from the graph around the chain: "outputs" is the open end of the source
    // that feeds the chain, "inputs" the sink that the chain feeds.
    FilterInOutPtr outputs(avfilter_inout_alloc());
    FilterInOutPtr inputs(avfilter_inout_alloc());
    if (!outputs || !inputs) return mediaError(MediaErrorCode::DecodeFailed, QStringLiteral("out of memory"));
    outputs->name = av_strdup("in");
    outputs->filter_ctx = graphSource;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = graphSink;
    // The parser consumes the lists and writes back what is left. Ownership is given up before the
    // call and taken back after it, so nothing is freed twice.
    AVFilterInOut *rawInputs = inputs.release();
    AVFilterInOut *rawOutputs = outputs.release();
    status = avfilter_graph_parse_ptr(graph.get(), description.constData(), &rawInputs, &rawOutputs, nullptr);
    inputs.reset(rawInputs);
    outputs.reset(rawOutputs);
    // The links and formats are settled only here, so this comes after parsing and before the
    // first frame.
    if (status >= 0) status = avfilter_graph_config(graph.get(), nullptr);
    if (status < 0) return mediaError(MediaErrorCode::DecodeFailed, QStringLiteral("cannot set up the tempo filter"), status);
    return {};
}

void AudioPlaybackDecoder::State::deliver(AVFrame *frame)
{
    if (frame->nb_samples <= 0) return;
    if (av_audio_fifo_write(fifo.get(), reinterpret_cast<void **>(frame->data), frame->nb_samples) < frame->nb_samples)
        finished = true; // out of memory: end the sound rather than skip part of it
}

// Empties the sink of what is ready. A negative result means either that more input is needed or
// that the graph has ended, and both stop the loop.
void AudioPlaybackDecoder::State::drainGraph()
{
    while (av_buffersink_get_frame(graphSink, filtered.get()) >= 0) {
        deliver(filtered.get());
        av_frame_unref(filtered.get());
    }
}

void AudioPlaybackDecoder::State::convert(const AVFrame *frame, int skip, const Format &format)
{
    // A null frame drains the resampler.
    const int inSamples = frame ? frame->nb_samples - skip : 0;
    // The skipped samples are left out by moving the input pointers. For 16-bit stereo a skip of
    // 100 moves the one interleaved pointer by 400 bytes, or each of two planar pointers by 200.
    std::vector<const uint8_t *> input;
    if (frame) {
        const int bytes = av_get_bytes_per_sample(AVSampleFormat(frame->format));
        const int channels = frame->ch_layout.nb_channels;
        if (av_sample_fmt_is_planar(AVSampleFormat(frame->format))) {
            for (int c = 0; c < channels; ++c)
                input.push_back(frame->extended_data[c] + size_t(skip) * size_t(bytes));
        } else {
            input.push_back(frame->extended_data[0] + size_t(skip) * size_t(bytes) * size_t(channels));
        }
    }
    // An upper bound that counts samples the resampler still holds, so one call can take
    // everything out.
    const int capacity = swr_get_out_samples(resample.get(), inSamples);
    if (capacity <= 0) return;
    // A new frame each time, because the graph takes over the frame's buffer when it is added.
    FramePtr out = makeFrame();
    out->format = AV_SAMPLE_FMT_FLT;
    out->sample_rate = format.sampleRate;
    out->nb_samples = capacity;
    if (av_channel_layout_copy(&out->ch_layout, &outLayout) < 0 || av_frame_get_buffer(out.get(), 0) < 0) {
        finished = true;
        return;
    }
    const int converted =
        swr_convert(resample.get(), out->data, capacity, frame ? input.data() : nullptr, frame ? inSamples : 0);
    if (converted <= 0) return;
    // The buffer was sized for the upper bound; from here on the frame states only what was really
    // converted.
    out->nb_samples = converted;
    if (!graph) {
        deliver(out.get());
        return;
    }
    // Blocks of 1024 frames get the times 0, 1024, 2048 and so on, without gaps even when media
    // timestamps jump.
    out->pts = graphPts;
    graphPts += converted;
    if (av_buffersrc_add_frame(graphSource, out.get()) < 0) {
        finished = true;
        return;
    }
    drainGraph();
}

// One packet may give no frame or several, so this takes frames until the decoder wants more input
// or has ended.
void AudioPlaybackDecoder::State::takeDecoded(const Format &format)
{
    while (avcodec_receive_frame(decoder.get(), decoded.get()) == 0) {
        const int rate = decoded->sample_rate > 0 ? decoded->sample_rate : decoder->sample_rate;
        const int64_t timestamp = decoded->best_effort_timestamp;
        // A frame without a timestamp is taken to follow directly on the one before.
        const double start = timestamp == AV_NOPTS_VALUE ? nextFrameTime : double(timestamp) * av_q2d(stream->time_base);
        const double end = start + double(decoded->nb_samples) / rate;
        nextFrameTime = end;
        int skip = 0;
        if (start < skipUntil) {
            if (end <= skipUntil) {
                av_frame_unref(decoded.get());
                continue;
            }
            // With a start wanted at 10.0 s, a frame of 1024 samples at 48000 that begins at 9.98
            // s loses 960 samples and keeps 64.
            skip = std::clamp(int(std::llround((skipUntil - start) * rate)), 0, decoded->nb_samples);
        }
        // From the first frame that reaches the start, trimming is off for good, so a later
        // timestamp that jumps back cannot cut a hole in the sound.
        skipUntil = -std::numeric_limits<double>::infinity();
        // Rounding can make the skip cover the whole frame, which leaves nothing to convert.
        if (skip < decoded->nb_samples) convert(decoded.get(), skip, format);
        av_frame_unref(decoded.get());
    }
}

// The end takes two steps: the first drains the decoder, the second the resampler and then the
// graph. That order matters, as the resampler's tail still has to pass through the graph.
void AudioPlaybackDecoder::State::step(const Format &format)
{
    if (inputEnded) {
        convert(nullptr, 0, format);
        // The null frame tells the graph that its input is over, so the tempo stages give out the
        // samples they hold.
        if (graph && av_buffersrc_add_frame(graphSource, nullptr) >= 0) drainGraph();
        finished = true;
        return;
    }
    const int status = av_read_frame(file->format(), packet.get());
    if (status < 0) {
        // The end of the file, or a read that cannot go on: drain what the
        // decoder holds.
        avcodec_send_packet(decoder.get(), nullptr);
        takeDecoded(format);
        inputEnded = true;
        return;
    }
    // A packet the decoder refuses is passed over and the sound goes on with the next one.
    if (packet->stream_index == stream->index && avcodec_send_packet(decoder.get(), packet.get()) >= 0)
        takeDecoded(format);
    // Done for skipped packets too, since the same packet object is filled again by the next read.
    av_packet_unref(packet.get());
}

AudioPlaybackDecoder::AudioPlaybackDecoder(Format format, double tempo)
    : m_format(format), m_tempo(tempo), m_state(std::make_unique<State>())
{
}

AudioPlaybackDecoder::~AudioPlaybackDecoder() = default;

MediaResult<std::unique_ptr<AudioPlaybackDecoder>> AudioPlaybackDecoder::open(const QString &path, double mediaStart,
                                                                              double tempo, Format format)
{
    if (!(std::isfinite(tempo) && tempo > 0))
        return mediaError(MediaErrorCode::OpenFailed, QStringLiteral("the tempo is not a positive number"));
    if (format.sampleRate <= 0 || format.channels <= 0)
        return mediaError(MediaErrorCode::OpenFailed, QStringLiteral("no output rate or channels"));
    auto opened = MediaFile::open(path);
    if (!opened) return opened.error();

    std::unique_ptr<AudioPlaybackDecoder> decoder(new AudioPlaybackDecoder(format, tempo));
    State &state = *decoder->m_state;
    state.file = opened.take();
    // The order is fixed: the conversion reads the decoder's format, and the tempo graph reads the
    // output layout set by the conversion.
    if (Error error = state.openDecoder(); !error.isNull()) return error;
    if (Error error = state.openConversion(format); !error.isNull()) return error;
    if (Error error = state.openTempo(format, tempo); !error.isNull()) return error;

    // Only the sound is demuxed.
    for (unsigned i = 0; i < state.file->format()->nb_streams; ++i) {
        if (int(i) != state.stream->index) state.file->format()->streams[i]->discard = AVDISCARD_ALL;
    }

    // A negative, infinite or undefined start counts as the beginning.
    const double start = std::isfinite(mediaStart) ? std::max(0.0, mediaStart) : 0.0;
    // Set for a start of 0 as well, so samples with negative times are dropped.
    state.skipUntil = start;
    if (start > 0) {
        // Seek a little earlier so the decoder has the frames before the
        // start (overlapping codecs need them); the skip drops them.
        const double preRoll = std::max(0.0, start - kPreRollSeconds);
        // In the stream's time base and rounded down so as not to land late: a start of 10 s with
        // a time base of 1/1000 gives 9800.
        const int64_t target = int64_t(std::floor(preRoll / av_q2d(state.stream->time_base)));
        // A medium that cannot seek is read from its start; the skip finds
        // the first sample all the same.
        if (av_seek_frame(state.file->format(), state.stream->index, target, AVSEEK_FLAG_BACKWARD) >= 0)
            avcodec_flush_buffers(state.decoder.get());
        state.nextFrameTime = 0;
    }
    return decoder;
}

// Returns fewer frames than asked only once the decoder has finished and the FIFO has run low, or
// when reading the FIFO fails.
qint64 AudioPlaybackDecoder::read(float *out, qint64 frames)
{
    State &state = *m_state;
    while (av_audio_fifo_size(state.fifo.get()) < frames && !state.finished)
        state.step(m_format);
    const int available = av_audio_fifo_size(state.fifo.get());
    const int count = int(std::min<qint64>(frames, available));
    if (count <= 0) return 0;
    // Interleaved samples form a single plane, so one pointer serves all channels.
    void *planes[1] = {out};
    return qint64(std::max(0, av_audio_fifo_read(state.fifo.get(), planes, count)));
}

bool AudioPlaybackDecoder::atEnd() const
{
    // Both are needed, as the last step can leave frames waiting after the decoder has finished.
    return m_state->finished && av_audio_fifo_size(m_state->fifo.get()) == 0;
}

// Splits the tempo into stages whose factors multiply back to it. Tempo 5 gives 2, 2 and 1.25;
// tempo 0.2 gives 0.5, 0.5 and 0.8.
QString AudioPlaybackDecoder::tempoFilterChain(double tempo)
{
    // Zero and infinity do not change when divided by a stage, so the loops below would not end on
    // them.
    if (!(std::isfinite(tempo) && tempo > 0)) return {};
    QStringList stages;
    double left = tempo;
    while (left > kMaxStage) {
        stages << QStringLiteral("atempo=2");
        left /= kMaxStage;
    }
    while (left < kMinStage) {
        stages << QStringLiteral("atempo=0.5");
        left /= kMinStage;
    }
    // A remainder of 1 needs no stage, which makes the chain for tempo 1 empty. Seventeen digits
    // carry the double over without loss.
    if (std::fabs(left - 1.0) > 1e-9) stages << QStringLiteral("atempo=%1").arg(left, 0, 'g', 17);
    return stages.join(QLatin1Char(','));
}

} // namespace platform::media
