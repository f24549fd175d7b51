#pragma once
// "Auto Fit": the frame that fits a clip to the canvas. The clip's picture
// (its exportSize) is scaled by min(W / w, H / h), so it fills the canvas
// (W x H, project pixels) in one direction and never overflows the other,
// and is centred. A 16:9 clip on a 1920 x 1080 canvas fills it, a 4:3 clip
// becomes (240, 0, 1440, 1080), a 2:1 clip (0, 60, 1920, 960). Pure.

#include <QtCore/QRectF>
#include <QtCore/QSizeF>

#include <optional>

class OVSource;

class ClipAutoFit {
public:
    // None when either size is empty or not finite.
    static std::optional<QRectF> fittedFrame(const QSizeF &canvas, const QSizeF &exportSize);
    // The canvas frame's size in points over the project scale gives the
    // canvas in project pixels; the clip's baseFrame becomes the fitted
    // frame. False (nothing written) when nothing fits.
    static bool apply(OVSource &clip, const QSizeF &canvasFrameSize, float scale);
};
