#pragma once
// Reads animated GIF files: the delay of every frame (as FFmpeg reads it:
// delays missing or under 0.02 s count 0.1 s) and, when asked, the frames
// themselves as whole pictures with earlier frames composed underneath.
// Any thread.

#include "platform/media/GifAnimation.h"
#include "platform/media/MediaResult.h"

#include <QtCore/QString>

namespace platform::media {

class GifReader {
public:
    // Delays only (no decoding) when `decodeFrames` is false.
    static MediaResult<GifAnimation> read(const QString &path, bool decodeFrames);
};

} // namespace platform::media
