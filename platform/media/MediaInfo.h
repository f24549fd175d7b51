#pragma once
// What probing a medium tells: read from the header only.

#include <QtCore/QSize>

namespace platform::media {

struct MediaInfo {
    double duration = 0;        // seconds, 0 when unknown
    bool hasVideo = false;
    bool hasAudio = false;
    QSize naturalSize;          // stored video size in pixels
    QSize displaySize;          // upright video size in pixels
    int rotation = 0;           // clockwise display rotation in degrees, (-180, 180]
    double frameRate = 0;       // nominal video frames per second
};

} // namespace platform::media
