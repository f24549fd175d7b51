#pragma once
// What the movie writer asks of its client: the picture of each time, and
// the end of the writing. All three are called on the main thread.

#include "platform/foundation/Error.h"

#include <QtGui/QImage>

#include <functional>

class VideoManager;

class VideoManagerDelegate {
public:
    using ImageCompletion = std::function<void(const QImage &image)>;

    virtual ~VideoManagerDelegate() = default;

    // Render the frame of `time` (seconds) and call `complention` once, on
    // the main thread, before returning or later: with the picture, or with
    // a null picture when no frame was made (the writer asks again for the
    // same time).
    virtual void videoManagerRequestImageForTime(VideoManager *manager, double time, ImageCompletion complention) = 0;
    // The movie is complete at its path.
    virtual void videoDidExportSuccess(VideoManager *manager) = 0;
    // The writing failed with `error`; nothing is left at the path.
    virtual void videoDidExportFaile(VideoManager *manager, const platform::Error &error) = 0;
};
