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
    int audioSampleRate = 0;    // the sound's frames per second, 0 without sound
    int audioChannels = 0;      // the sound's channels per frame, 0 without sound
};

} // namespace platform::media
