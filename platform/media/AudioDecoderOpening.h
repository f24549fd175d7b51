#pragma once
// Opens the decoder of a medium's first audio stream, the one way the sound
// player and the audio transcoder both start: packets in the stream's time
// base, an unspecified channel layout replaced by the default one for its
// channel count, and a stream without sample rate or channels refused.

#include "platform/media/MediaHandles.h"
#include "platform/media/MediaResult.h"

namespace platform::media {

class MediaFile;

MediaResult<CodecContextPtr> openAudioDecoder(const MediaFile &file);

} // namespace platform::media
