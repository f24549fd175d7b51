#pragma once
// The frames of an animated GIF file and how long each is shown.

#include <QtCore/QList>
#include <QtGui/QImage>

#include <vector>

namespace platform::media {

struct GifAnimation {
    std::vector<double> delays; // seconds per frame, in file order
    QList<QImage> frames;       // whole-canvas pictures (ARGB32), when decoded

    long long frameCount() const { return static_cast<long long>(delays.size()); }
    double totalDuration() const;
};

} // namespace platform::media
