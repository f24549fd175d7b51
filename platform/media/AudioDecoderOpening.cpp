/*
 * Builds a ready decoder from the parameters of a file's audio stream, turning each failing step
 * into a media error. The context is held by an owning pointer from its allocation on, so the
 * early returns release it.
 */
#include "platform/media/AudioDecoderOpening.h"

#include "platform/media/MediaError.h"
#include "platform/media/MediaFile.h"

namespace platform::media {

MediaResult<CodecContextPtr> openAudioDecoder(const MediaFile &file)
{
    if (!file.hasAudio()) return mediaError(MediaErrorCode::NoAudioTrack, QStringLiteral("no audio track"));
    const AVStream *stream = file.audioStream();
    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) return mediaError(MediaErrorCode::DecodeFailed, QStringLiteral("no decoder for the audio"));
    CodecContextPtr decoder(avcodec_alloc_context3(codec));
    if (!decoder) return mediaError(MediaErrorCode::DecodeFailed, QStringLiteral("out of memory"));
    // Copied before opening, because the codec reads its setup data from the context when it
    // opens.
    int status = avcodec_parameters_to_context(decoder.get(), stream->codecpar);
    if (status >= 0) {
        decoder->pkt_timebase = stream->time_base;
        status = avcodec_open2(decoder.get(), codec, nullptr);
    }
    if (status < 0) return mediaError(MediaErrorCode::DecodeFailed, QStringLiteral("cannot open the audio decoder"), status);
    // Checked after opening, as a codec may fill in its layout then. Two channels without a stated
    // order become stereo.
    if (decoder->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&decoder->ch_layout, decoder->ch_layout.nb_channels);
    if (decoder->sample_rate <= 0 || decoder->ch_layout.nb_channels <= 0)
        return mediaError(MediaErrorCode::DecodeFailed, QStringLiteral("no sample rate or channels"));
    return decoder;
}

} // namespace platform::media
