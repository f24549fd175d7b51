#pragma once
// Turns pictures into the 4:2:0 frames the movie encoder takes: stretched
// to the frame's size (bicubic; bilinear when the sizes agree), alpha
// dropped with the colour taken premultiplied, as over black.
//
// 32-bit pictures whose colour is already premultiplied or opaque (RGB32,
// ARGB32 and RGBA8888 premultiplied, RGBX8888, and straight ARGB32 or
// RGBA8888 without a transparent pixel) are read where they lie; other
// formats are converted first.
//
// One thread at a time (the encoder converts on a thread of its own, beside
// the encoding, so one thread is enough).

#include "platform/media/MediaHandles.h"

#include <QtGui/QImage>

namespace platform::media {

class PictureFrameConverter {
public:
    // Fills `frame` (yuv420p, with writable buffers) from `picture`; false
    // when the picture is null or cannot be converted.
    bool convert(const QImage &picture, AVFrame *frame);

private:
    ScaleContextPtr m_context;
};

} // namespace platform::media
