#pragma once
// A CPU evaluation of the transition shaders' formulas, the reference the
// drawn pixels are checked against. It takes the frame's place as the test
// works it out by hand (not from the view's own geometry code) and repeats
// the per-type results and the GPU's bilinear sampling with clamped edges.
// Frames are laid as the display lays an unturned picture: texture row 0
// (the picture's top row) at the frame's top edge.

#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtGui/QImage>

#include <array>

namespace render_view_test {

using Color = std::array<double, 4>;

struct TransitionInputs {
    QImage texture; // premultiplied; row 0 is texture row 0
    QSizeF coordSize; // the view's pixels
    // The frame's pixels, from the view's bottom left: x() its left edge,
    // y() its lower edge.
    QRectF frame;
    // The shaders' "scal": the fitted frame as fractions of the view.
    QSizeF scal;
    int type = 0;
    double progress = 0;
};

// The shaders' "aspectValue": the progress, or (progress x 14)^2 for the
// blur types (7, 8, 9) while a transition runs.
double aspectValueOf(int type, double progress);

// The colour (premultiplied) of the fragment at f (pixel centre, origin
// bottom left), before blending onto the cleared view.
Color evaluateTransition(const TransitionInputs &inputs, QPointF f);

} // namespace render_view_test
