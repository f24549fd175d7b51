#pragma once
// What tools we did not write read from a recording: Python's wave module
// (and the header's byte rate and block align) and ffprobe.

#include <QtCore/QString>

namespace quiblet::test {

struct WaveFacts {
    bool read = false;
    int channels = 0;
    int sampleWidth = 0;
    int frameRate = 0;
    qint64 frames = 0;
    int byteRate = 0;
    int blockAlign = 0;
    QString codec;          // ffprobe's codec_name
    int probedRate = 0;     // ffprobe's sample_rate
    int probedChannels = 0; // ffprobe's channels
};

WaveFacts readWave(const QString &path);

} // namespace quiblet::test
