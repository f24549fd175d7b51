#pragma once
// Frames of the export frame decoder and of the single-frame reader, for
// the tests that check what the decoder hands out.

#include "app/render/SourceDecoder.h"
#include "app/render/VideoThumbnailGenerate.h"
#include "tests/media/support/MediaSamples.h"

#include <QtGui/QImage>

class QObject;

namespace quiblet::test {

// Picks project time `time` once a frame near it is buffered (or the
// decoder has failed); null when none came.
inline QImage pickWhenReady(SourceDecoder &decoder, double time, QObject *view = nullptr)
{
    QImage image;
    MediaSamples::waitUntil([&] {
        bool error = false;
        image = decoder.pickThumbnailAtTime(time, &error, view);
        return !error || decoder.isFailed();
    });
    return image;
}

// What a fresh single-frame reader gives for a media time at `fps`.
inline QImage mediaFrame(const QString &path, double mediaTime, int fps)
{
    VideoThumbnailGenerate reader(path, fps);
    return reader.fetchImageWithTiem(mediaTime);
}

} // namespace quiblet::test
