#pragma once
// Helpers of the track view tests: clips made by ffmpeg in the test's
// scratch folder, clip records without a project, and a shown track view
// that tells when the frames of a time are drawn.

#include "app/model/sources/OVImageSource.h"
#include "app/model/sources/OVVideoSource.h"
#include "app/preview/PlayPixovaView.h"

#include <QtCore/QVariantMap>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <memory>
#include <vector>

class SoundEngine;

namespace preview_frames_test {

// The canvas every test shows its track on (points = pixels here).
inline constexpr QSize kCanvas(160, 120);

// A moving test pattern of `seconds` at `fps`, the canvas's size, a key
// frame every 12 frames; empty when ffmpeg fails.
QString makeClip(int fps, double seconds = 3.0);

// A video clip on the track filling the canvas, opacity 1.
std::shared_ptr<OVVideoSource> videoClip(const QString &path, double start, double duration, double speed = 1,
                                         double trim = 0, bool reversed = false);
// A track picture filling the canvas (or `frame`, y up), opacity 1.
std::shared_ptr<OVImageSource> pictureClip(const QImage &picture, double start, double duration,
                                           QRectF frame = QRectF(QPointF(), QSizeF(kCanvas)));
QImage solid(QColor color, QSize size = kCanvas);
// Keyframes of a point and of a value, `time` seconds into the clip.
QVariantMap pointKey(double time, QPointF point);
QVariantMap valueKey(double time, double value);
// Sets a head ("first") or tail ("tail") transition of the clip's summary.
void setTransition(OVSource &clip, const char *end, int type, double duration);

// A window of `size` with one track view per track (track 0 at the
// bottom) filling it, the canvas at `canvas` (the whole window by default).
class TrackWindow {
public:
    explicit TrackWindow(int tracks = 1, SoundEngine *engine = nullptr, QSize size = kCanvas,
                         QRect canvas = QRect(QPoint(), kCanvas));
    ~TrackWindow();

    PlayPixovaView &track(int index = 0) { return *m_tracks.at(size_t(index)); }
    // Gives a track its clips.
    void setClips(int track, std::vector<std::shared_ptr<OVSource>> clips);
    // Moves every track to `time` and waits until each reports its frames
    // drawn; false on a timeout.
    bool showAt(double time);
    // The window as shown, over transparent black (premultiplied).
    QImage composite();
    // Saves a picture under the screenshot folder; true on success.
    static bool saveScreenshot(const QImage &image, const QString &name);

private:
    QWidget m_window;
    std::vector<PlayPixovaView *> m_tracks;
};

// A pixel as (r, g, b, a) 0..255 of a premultiplied picture.
QColor pixelAt(const QImage &image, QPointF fraction);

} // namespace preview_frames_test
