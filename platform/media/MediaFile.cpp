/*
 * Opens a local file with FFmpeg's demuxer, picks at most one video and one audio stream, and
 * answers questions about them from the stream parameters. The stream indexes are fixed in open()
 * and stay -1 when nothing suits; the stream accessors turn -1 into null, which the size, rotation
 * and frame rate methods turn into empty or 0. An interrupt callback tied to the instance lets
 * cancel() break off FFmpeg's blocking reads.
 */
#include "platform/media/MediaFile.h"

#include "platform/media/MediaError.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

extern "C" {
#include <libavutil/display.h>
}

#include <cmath>

namespace platform::media {

namespace {

struct DictionaryDeleter {
    void operator()(AVDictionary *dictionary) const { av_dict_free(&dictionary); }
};

} // namespace

// FFmpeg polls this during blocking reads, and a nonzero answer makes the operation fail. The flag
// is atomic because cancel() may come from another thread.
int MediaFile::interruptCallback(void *opaque)
{
    return static_cast<MediaFile *>(opaque)->m_cancelled.load() ? 1 : 0;
}

MediaFile::~MediaFile() = default;

MediaResult<std::unique_ptr<MediaFile>> MediaFile::open(
    const QString &path, const std::map<std::string, std::string> &demuxerOptions)
{
    quietLibraries();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return mediaError(MediaErrorCode::FileNotFound, QStringLiteral("no file at ") + path);

    std::unique_ptr<MediaFile> file(new MediaFile);
    file->m_path = path;

    // Allocated here so that the interrupt callback is in place before the first read. The
    // callback keeps a raw pointer to the MediaFile, which stays valid because the object lives on
    // the heap and only its unique_ptr moves.
    AVFormatContext *context = avformat_alloc_context();
    if (!context) return mediaError(MediaErrorCode::OpenFailed, QStringLiteral("out of memory"));
    context->interrupt_callback.callback = &MediaFile::interruptCallback;
    context->interrupt_callback.opaque = file.get();

    AVDictionary *rawOptions = nullptr;
    av_dict_set(&rawOptions, "protocol_whitelist", "file", 0);
    for (const auto &[key, value] : demuxerOptions) av_dict_set(&rawOptions, key.c_str(), value.c_str(), 0);
    // The "file:" prefix keeps a colon in the path from naming a protocol.
    const QByteArray url = "file:" + QFile::encodeName(info.absoluteFilePath());
    int status = avformat_open_input(&context, url.constData(), nullptr, &rawOptions);
    // FFmpeg removes the options it used and leaves the rest in the dictionary, which must be
    // freed on success and failure alike.
    std::unique_ptr<AVDictionary, DictionaryDeleter> leftOptions(rawOptions);
    if (status < 0) // avformat_open_input frees the context on failure
        return mediaError(MediaErrorCode::OpenFailed, QStringLiteral("cannot open ") + path, status);
    file->m_format.reset(context);

    status = avformat_find_stream_info(context, nullptr);
    if (status < 0)
        return mediaError(MediaErrorCode::OpenFailed, QStringLiteral("cannot read the streams of ") + path, status);

    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream *stream = context->streams[i];
        const AVCodecParameters *parameters = stream->codecpar;
        // Cover art counts as a video stream in FFmpeg, so attached pictures are passed over, as
        // are streams without a known size or channel count. The tests for < 0 keep the first
        // match.
        if (parameters->codec_type == AVMEDIA_TYPE_VIDEO && file->m_videoStream < 0
            && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC) && parameters->width > 0
            && parameters->height > 0)
            file->m_videoStream = static_cast<int>(i);
        else if (parameters->codec_type == AVMEDIA_TYPE_AUDIO && file->m_audioStream < 0
                 && parameters->ch_layout.nb_channels > 0)
            file->m_audioStream = static_cast<int>(i);
    }
    return file;
}

AVStream *MediaFile::videoStream() const
{
    return m_videoStream >= 0 ? m_format->streams[m_videoStream] : nullptr;
}

AVStream *MediaFile::audioStream() const
{
    return m_audioStream >= 0 ? m_format->streams[m_audioStream] : nullptr;
}

double MediaFile::duration() const
{
    // The container counts in microseconds, so 2,500,000 gives 2.5 s. The fallback uses the
    // stream's own time base: 75 ticks of 1/30 s are also 2.5 s.
    if (m_format->duration != AV_NOPTS_VALUE && m_format->duration > 0)
        return static_cast<double>(m_format->duration) / AV_TIME_BASE;
    double longest = 0;
    for (unsigned i = 0; i < m_format->nb_streams; ++i) {
        const AVStream *stream = m_format->streams[i];
        if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
            longest = std::max(longest, static_cast<double>(stream->duration) * av_q2d(stream->time_base));
    }
    return longest;
}

QSize MediaFile::naturalSize() const
{
    const AVStream *stream = videoStream();
    if (!stream) return {};
    return QSize(stream->codecpar->width, stream->codecpar->height);
}

int MediaFile::rotation() const
{
    AVStream *stream = videoStream();
    if (!stream) return 0;
    size_t size = 0;
    const uint8_t *matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (!matrix || size < 9 * sizeof(int32_t)) return 0;
    // FFmpeg gives the counter-clockwise angle; the display turns the
    // picture the other way.
    const double counterClockwise = av_display_rotation_get(reinterpret_cast<const int32_t *>(matrix));
    if (!std::isfinite(counterClockwise)) return 0;
    // The sign change makes the angle clockwise and the two corrections fold it into (-180, 180]:
    // a counter-clockwise 90 becomes -90, while 180 becomes -180 and then 180.
    int degrees = static_cast<int>(std::lround(-counterClockwise)) % 360;
    if (degrees <= -180) degrees += 360;
    if (degrees > 180) degrees -= 360;
    return degrees;
}

QSize MediaFile::displaySize() const
{
    const QSize natural = naturalSize();
    const int turn = rotation();
    if (turn == 90 || turn == -90) return natural.transposed();
    return natural;
}

double MediaFile::nominalFrameRate() const
{
    const AVStream *stream = videoStream();
    if (!stream) return 0;
    // The average rate is preferred; one with a zero numerator or denominator is unknown and falls
    // through to the next.
    for (const AVRational rate : {stream->avg_frame_rate, stream->r_frame_rate}) {
        if (rate.num > 0 && rate.den > 0) return av_q2d(rate);
    }
    return 0;
}

} // namespace platform::media
