/*
 * Opens the file through MediaFile, copies what its accessors tell into a plain MediaInfo and
 * closes the file on return, so the result holds no FFmpeg handle. Without a video or audio track
 * the matching fields stay empty or 0.
 */
#include "platform/media/MediaProbe.h"

#include "platform/media/MediaFile.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace platform::media {

MediaResult<MediaInfo> MediaProbe::probe(const QString &path)
{
    auto opened = MediaFile::open(path);
    if (!opened) return opened.error();
    const MediaFile &file = **opened;
    MediaInfo info;
    info.duration = file.duration();
    info.hasVideo = file.hasVideo();
    info.hasAudio = file.hasAudio();
    info.naturalSize = file.naturalSize();
    info.displaySize = file.displaySize();
    info.rotation = file.rotation();
    info.frameRate = file.nominalFrameRate();
    if (const AVStream *sound = file.audioStream()) {
        info.audioSampleRate = sound->codecpar->sample_rate;
        info.audioChannels = sound->codecpar->ch_layout.nb_channels;
    }
    return info;
}

} // namespace platform::media
