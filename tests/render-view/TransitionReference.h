#pragma once
// A CPU evaluation of the transition shaders' formulas, the reference the
// drawn pixels are checked against: the same frame placement, the same
// per-type results, and bilinear sampling with clamped edges as the GPU's.

#include <QtCore/QPointF>
#include <QtCore/QSizeF>
#include <QtGui/QImage>

#include <array>

namespace render_view_test {

using Color = std::array<double, 4>;

struct TransitionInputs {
    QImage texture; // premultiplied; row 0 is texture row 0
    QSizeF coordSize;
    QSizeF scal;
    QPointF scalAspect{1, 1};
    QPointF centerAspect;
    int rotationMode = 0;
    int interfaceOrientation = 0;
    int type = 0;
    double aspect = 0;
};

// The colour (premultiplied) of the fragment at f (pixel centre, origin
// bottom left), before blending onto the cleared view.
Color evaluateTransition(const TransitionInputs &inputs, QPointF f);

} // namespace render_view_test
