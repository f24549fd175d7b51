#include "platform/media/AudioFileTags.h"

#include "platform/media/MediaHandles.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

namespace platform::media {

std::optional<AudioFileTags> readAudioFileTags(const QString &path)
{
    AVFormatContext *raw = nullptr;
    if (avformat_open_input(&raw, path.toUtf8().constData(), nullptr, nullptr) < 0) return std::nullopt;
    InputFormatPtr context(raw);
    const auto hasAudio = [&context] {
        for (unsigned i = 0; i < context->nb_streams; ++i)
            if (context->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) return true;
        return false;
    };
    // The streams are read only when the header states no length (or no
    // stream at all, as raw formats may).
    if (context->duration == AV_NOPTS_VALUE || context->duration <= 0 || context->nb_streams == 0) {
        if (avformat_find_stream_info(context.get(), nullptr) < 0) return std::nullopt;
    }
    if (!hasAudio()) return std::nullopt;
    AudioFileTags tags;
    if (const AVDictionaryEntry *artist = av_dict_get(context->metadata, "artist", nullptr, 0))
        tags.artist = QString::fromUtf8(artist->value);
    if (tags.artist.isEmpty()) {
        // Some containers (Ogg) keep their tags on the stream.
        for (unsigned i = 0; i < context->nb_streams && tags.artist.isEmpty(); ++i)
            if (const AVDictionaryEntry *artist = av_dict_get(context->streams[i]->metadata, "artist", nullptr, 0))
                tags.artist = QString::fromUtf8(artist->value);
    }
    if (context->duration != AV_NOPTS_VALUE && context->duration > 0)
        tags.duration = double(context->duration) / AV_TIME_BASE;
    return tags;
}

} // namespace platform::media
