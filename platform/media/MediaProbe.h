#pragma once
// Probing a medium: duration, display size, rotation and tracks, from its
// header. Safe on any thread; a missing or unreadable file gives an error.

#include "platform/media/MediaInfo.h"
#include "platform/media/MediaResult.h"

#include <QtCore/QString>

namespace platform::media {

class MediaProbe {
public:
    static MediaResult<MediaInfo> probe(const QString &path);
};

} // namespace platform::media
