#pragma once
// Video helpers of the frame composition.

#include <QtCore/QSizeF>
#include <QtCore/QString>

class VideoManager {
public:
    // The display size of the video in pixels: the first video track's size
    // turned by its display rotation; zero for a file without a readable
    // video track. Reads the file's header only; no side effects.
    static QSizeF getImageSizeFromVideoPath(const QString &path);
};
