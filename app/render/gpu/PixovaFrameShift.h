#pragma once
// When a picture view's drawn frame can stand for a draw it has not made.
// A track picture whose keys only move it need not be drawn again: when
// the settings a draw would use differ from the drawn ones in centerAspect
// alone, and the frame lies wholly inside the view before and after the
// move (nothing was cut off and nothing would be), the drawn image moved
// by whole pixels is that draw, to within half a pixel of place.
// PixovaViewSet then queues no pass, and VAPixovaViewWidget paints the
// drawn image moved.
//
// Only a picture view (isProcessImage) drawn by the display shader (no
// transition active) qualifies: there nothing is drawn outside the frame's
// pixels (PixovaViewGeometry::framePixels). Pure.

#include "app/render/gpu/VAPixovaView.h"

#include <QtCore/QPoint>
#include <QtCore/QRect>

#include <optional>

class PixovaFrameShift {
public:
    using DrawSettings = VAPixovaView::DrawSettings;

    // How far the image drawn with `drawn` moves to show `wanted`, in view
    // pixels, y down (the image's own coordinates): the difference of the
    // two frame rectangles, rounded. None when a draw is needed instead.
    static std::optional<QPoint> between(const DrawSettings &drawn, const DrawSettings &wanted);
    // The pixels of an image drawn with `drawn` that can be other than
    // transparent, in the image's coordinates (y down): the frame's pixels
    // of a picture drawn by the display shader; none when any pixel can be.
    static std::optional<QRect> paintedPixels(const DrawSettings &drawn);
};
