#pragma once
// What ffmpeg and ffprobe read in an exported movie: every frame as RGB,
// and the container's and streams' description.

#include <QtCore/QJsonObject>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <vector>

namespace export_test {

// Every frame of the movie's video, decoded by ffmpeg, at `size`.
std::vector<QImage> movieFrames(const QString &path, QSize size);
// ffprobe's description (-show_format -show_streams).
QJsonObject probeMovie(const QString &path);
// Hidden entries (names starting with ".") of a folder: left-over temporaries.
QStringList hiddenEntries(const QString &folder);
// Saves `image` as "<name>.png" in the screenshot folder (QUIBLET_SCREENSHOT_DIR).
bool saveScreenshot(const QImage &image, const QString &name);
// Whether each channel of `pixel` lies within `tolerance` of (r, g, b).
bool near(QRgb pixel, int r, int g, int b, int tolerance = 14);

} // namespace export_test
