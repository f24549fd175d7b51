#pragma once
// The artist tag and the length of a sound file, read as cheaply as the
// file allows: the container's header and tags first, the streams only
// when the container states no length. Files that do not open or hold no
// sound give nothing. Any thread.

#include <QtCore/QString>

#include <optional>

namespace platform::media {

struct AudioFileTags {
    QString artist;  // empty without an "artist" tag
    double duration = 0;
};

std::optional<AudioFileTags> readAudioFileTags(const QString &path);

} // namespace platform::media
